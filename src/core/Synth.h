#pragma once
// The synthesiser's voice: one layer per entry of the voice's harmony, each a
// control path and a voice, rendered a stretch of samples at a time into one
// mix. The first layer writes each sample and the others add theirs, in the
// harmony's order, so the mix is the same whatever stretches it is rendered
// in; the plan may grow between two stretches, as a text read piece by piece
// does.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ControlPath.h"
#include "Pipeline.h"
#include "RenderControl.h"
#include "SampleRate.h"
#include "Segments.h"
#include "SynthParams.h"
#include "Voice.h"

namespace vantrel {

class WorkerThread;

namespace Synth {

constexpr int sampleRate = Audio::sampleRate;

// Bounds every parameter to values that render a finite, bounded buffer.
// Values inside the window's slider ranges and every stock voice pass unchanged.
SynthParams guarded(const SynthParams& p);

// The blocks between a layer's control path and its voice; a caller that
// renders again and again keeps one (a block is large, fresh memory slow).
using ControlRing = Pipeline::Ring<ControlBlock>;

class VoiceLayers {
public:
    // p must be guarded. With rests, the middle of a long silence (a pause
    // of a second or more) is not rendered but passed: its samples are 0,
    // and the layers come out of it as if it had been (their sounds died
    // away), but for the noise, which takes other values after it.
    explicit VoiceLayers(const SynthParams& p, bool rests = false);

    // Renders the samples from rendered() up to `to` into out (out[0] is
    // sample rendered()). The segments must reach past `to` (to <= coveredBy
    // their duration) or be the whole plan, whose length is at least `to`.
    // The largest magnitude of the mix goes into peak. False when stopped
    // through control, within a block of work; the samples are then unusable.
    // While this thread would wait for the worker, it does aside() (see
    // Pipeline::run), if given.
    bool render(const std::vector<Segment>& segments, std::size_t to, double* out, double& peak, RenderControl* control,
                WorkerThread* worker, ControlRing& ring, const std::function<bool()>& aside = {});

    std::size_t rendered() const { return m_rendered; }
    // Of those, the samples passed as rests.
    std::size_t rested() const { return m_rested; }
    std::size_t layerCount() const { return m_layers.size(); }
    // Per segment, the sample at which it starts, and one more for the end of
    // the last; unreached ones hold `unreached`.
    const std::vector<std::uint64_t>& starts() const { return m_starts; }
    // Once the whole plan of `length` samples is rendered: what the control
    // path never reached ends with the rendering.
    void closeStarts(std::size_t length);

    // The samples that segments of this total duration (seconds, summed in
    // order) let a layer render before the plan must grow.
    static std::size_t coveredBy(double seconds);

private:
    bool renderSound(const std::vector<Segment>& segments, std::size_t to, double* out, double& peak,
                     RenderControl* control, WorkerThread* worker, ControlRing& ring,
                     const std::function<bool()>& aside);
    // Samples from rendered() on that may be passed as a rest, or, when the
    // layers are in a long silence that has not settled yet, how far to
    // render before the rest: {rest, sound}.
    std::pair<std::size_t, std::size_t> restAhead(const std::vector<Segment>& segments) const;

    struct Layer {
        double ratio, amp;
        ControlPath::State path;
        Voice::State voice;
        std::vector<SourceTargets> targets;
    };

    const SynthParams m_p;
    const bool m_rests;
    std::vector<Layer> m_layers;
    std::size_t m_rendered = 0;
    std::size_t m_rested = 0;
    std::size_t m_planned = 0;  // segments the layers know
    std::vector<std::uint64_t> m_starts;
};

}  // namespace Synth

}  // namespace vantrel
