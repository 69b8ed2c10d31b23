#include "Synth.h"

#include <algorithm>
#include <cmath>

#include "Harmony.h"
#include "VectorState.h"
#include "VoiceParameters.h"

namespace vantrel {

namespace Synth {

// Parameters may come from anywhere (a hand-edited preferences store, JSON),
// so any double may be NaN, infinite, zero or negative. NaN takes the field's
// default; every other value is clamped to the table's guard range. Within the
// bounds the fundamental stays positive and below the Nyquist limit, the
// durations and the length stay finite (speed > 0), the saturation never
// divides by zero (drive > 0), the feedback of the flanger stays below 1 and
// the noise low-pass cut-off stays inside the audio band, so every buffer is
// finite and the peak limiter bounds it.
SynthParams guarded(const SynthParams& p) {
    const SynthParams defaults;
    SynthParams g = p;
    for (const ParamInfo& info : VoiceParameters::table) {
        if (!info.field) continue;
        double& value = g.*info.field;
        value = std::isnan(value) ? defaults.*info.field : std::clamp(value, info.guard.lo, info.guard.hi);
    }
    return g;
}

namespace {

// The first part of a rest is rendered for the sounds before it to die away
// (the slowest amplitude falls by e^-16), its last part to keep the timing of
// what follows exactly as rendered.
constexpr double settling = 0.2, waking = 0.05;

}  // namespace

VoiceLayers::VoiceLayers(const SynthParams& p, bool rests) : m_p(p), m_rests(rests), m_starts{leadIn} {
    const Harmony& chord = harmony(p.harmony);
    for (std::size_t k = 0; k < chord.ratios.size(); ++k)
        m_layers.push_back(
            {chord.ratios[k], chord.amps[k], ControlPath::State(int(k)), Voice::State(p, chord.ratios[k], int(k)), {}});
}

// The control path steps a sample at a time through durations summed one by
// one; two samples of margin keep it off the end of what is known.
std::size_t VoiceLayers::coveredBy(double seconds) {
    const double samples = std::floor(seconds * Audio::sampleRate);
    return samples > 2 ? leadIn + std::size_t(samples) - 2 : leadIn;
}

void VoiceLayers::closeStarts(std::size_t length) {
    for (auto& start : m_starts)
        if (start == unreached) start = length;
}

std::pair<std::size_t, std::size_t> VoiceLayers::restAhead(const std::vector<Segment>& segments) const {
    if (!m_rests || m_rendered < leadIn) return {0, 0};
    const ControlPath::State& path = m_layers.front().path;
    if (path.index >= segments.size()) return {0, 0};
    const Segment& segment = segments[path.index];
    if (!isRest(segment)) return {0, 0};
    const auto samples = [](double seconds) { return seconds > 0 ? std::size_t(seconds * Audio::sampleRate) : 0; };
    if (path.t < settling) return {0, samples(settling - path.t) + 1};
    return {samples(segment.dur - waking - path.t), 0};
}

// The silence before the first segment is done at once, the middle of a
// long pause passed as a rest, the rest rendered.
bool VoiceLayers::render(const std::vector<Segment>& segments, std::size_t to, double* out, double& peak,
                         RenderControl* control, WorkerThread* worker, ControlRing& ring,
                         const std::function<bool()>& aside) {
    VectorState::clearUpperHalves();
    if (segments.size() > m_planned) {
        const std::span<const Segment> added(segments.data() + m_planned, segments.size() - m_planned);
        for (Layer& layer : m_layers) extendTargets(layer.targets, added, m_p, layer.ratio);
        m_starts.resize(segments.size() + 1, unreached);
        m_planned = segments.size();
    }
    const std::size_t from = m_rendered;
    for (std::size_t at = from; at < to; at = m_rendered) {
        const auto [rest, sound] = restAhead(segments);
        if (rest > 0) {
            const std::size_t end = std::min(to, at + rest);
            std::fill(out + (at - from), out + (end - from), 0.0);
            const Segment& segment = segments[m_layers.front().path.index];
            for (Layer& layer : m_layers) {
                layer.path.rest(end - at, segment, m_p);
                layer.voice.rest(layer.targets[layer.path.index]);
            }
            if (control) control->advance((end - at) * m_layers.size());
            m_rested += end - at;
            m_rendered = end;
            continue;
        }
        const std::size_t end = sound > 0 ? std::min(to, at + sound) : to;
        if (!renderSound(segments, end, out + (at - from), peak, control, worker, ring, aside)) return false;
    }
    return true;
}

// Each layer on two threads, a block of samples at a time: the control path
// steps through the segments on one, the voice follows a few blocks behind on
// the other, and the sines and filter coefficients in between are shared out
// to whichever thread is free. The silence before the first segment is done
// at once.
bool VoiceLayers::renderSound(const std::vector<Segment>& segments, std::size_t to, double* out, double& peak,
                              RenderControl* control, WorkerThread* worker, ControlRing& ring,
                              const std::function<bool()>& aside) {
    const std::size_t from = m_rendered;
    if (to <= from) return true;
    if (control && control->stopped()) return false;

    const std::size_t silentEnd = segments.empty() ? to : std::clamp(leadIn, from, to);
    std::fill(out, out + (silentEnd - from), 0.0);
    if (control) control->advance((silentEnd - from) * m_layers.size());
    m_rendered = silentEnd;
    if (silentEnd == to) return true;

    const std::size_t begin = silentEnd;
    // Waking the second thread costs more than it saves on a single block:
    // the first small steps of a live rendering go faster alone.
    WorkerThread* const helper = to - begin > blockSize ? worker : nullptr;
    const auto blockAt = [begin, to](std::size_t k) {
        const std::size_t first = begin + k * blockSize;
        return std::pair{first, std::min(to, first + blockSize)};
    };
    double largest = 0;
    for (std::size_t l = 0; l < m_layers.size(); ++l) {
        Layer& layer = m_layers[l];
        const bool first = l == 0, last = l + 1 == m_layers.size();
        ControlPath path{segments, layer.targets, m_p, layer.path, first ? m_starts.data() : nullptr};
        Voice voice{m_p, layer.amp, layer.voice};
        const bool done = Pipeline::run<blockParts>(
            helper, ring, (to - begin + blockSize - 1) / blockSize,
            [&](std::size_t k, ControlBlock& block) {
                const auto [b, e] = blockAt(k);
                path(b, e, block);
            },
            [&](std::size_t k, ControlBlock& block, std::size_t part) {
                const auto [b, e] = blockAt(k);
                finishPart(m_p, b, e, part, block);
            },
            [&](std::size_t k, const ControlBlock& block) {
                const auto [b, e] = blockAt(k);
                voice(b, e, block, out + (b - from), first, last ? &largest : nullptr);
                if (control) control->advance(e - b);
            },
            control ? &control->cancelled : nullptr, [&aside] { return aside && aside(); });
        if (!done) return false;
        layer.path = path.state;
        layer.voice = voice.state;
    }
    peak = std::max(peak, largest);
    m_rendered = to;
    return true;
}

}  // namespace Synth

}  // namespace vantrel
