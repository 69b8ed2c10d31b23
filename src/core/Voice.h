#pragma once
// The voice of one layer: jitter, glottal source, noise, the formant cascade
// and the frication branch, the recursive signal chain from source to output,
// driven block by block by the control path.
#include <cstddef>

#include "ControlPath.h"
#include "Dsp.h"
#include "SynthParams.h"

namespace vantrel {

namespace Synth {

struct Voice {
    struct State {
        State(const SynthParams& p, double ratio, int layer);

        Dsp::OnePole voicing, frication, aspiration;
        Dsp::OnePole f0Smooth;
        Dsp::Jitter jitter;
        Dsp::Phasor glottalPhase;
        Dsp::OnePole glottal;
        Dsp::Xorshift32 rng;
        Dsp::Resonator cascade[4];
        Dsp::Resonator fricationResonator;
        Dsp::LowPass noiseLowPass;

        // After a long silence: every sound has died away, and the
        // fundamental has reached its target.
        void rest(const SourceTargets& targets);
    };

    const SynthParams& p;
    double amp;  // the layer's share of the mix
    State state;

    // Samples begin to end into buffer, which holds sample begin first: added
    // to what is there, or, for the first layer, in place of it. With peak,
    // the largest magnitude the buffer then holds there is kept in it, as the
    // last layer can tell.
    void operator()(std::size_t begin, std::size_t end, const ControlBlock& block, double* buffer, bool first,
                    double* peak);
};

}  // namespace Synth

}  // namespace vantrel
