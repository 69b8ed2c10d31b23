#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "Dsp.h"
#include "Pipeline.h"
#include "SampleBuffer.h"

namespace Synth {

namespace {

constexpr Formants neutralF{500, 1400, 2400};

constexpr std::size_t leadIn = 2205;         // 50 ms left silent in every layer
constexpr std::size_t emptyLength = 8820;    // 0.2 s of silence for no segments
constexpr double wordGap = 0.045;
constexpr double burstDur = 0.014;
constexpr double alphaFast = 0.0037721569671602673;  // 1 - e^(-1 / (0.006 * 44100))
constexpr double alphaSlow = 0.0018878604921991338;  // 1 - e^(-1 / (0.012 * 44100))
constexpr double glottalCoef = 0.14505953413438166;  // 1 - e^(-2 pi 1100 / 44100)
constexpr std::size_t fadeSamples = 441;   // 10 ms fade-in and fade-out
constexpr double fadeLength = fadeSamples;
constexpr double peakLimit = 0.95;

// ---- segment builder ----

// One position of a clause after affricates are expanded: a word gap, an
// inventory entry, or a symbol the inventory does not know (both null/false).
struct Item {
    bool gap = false;
    const Phoneme* phoneme = nullptr;
};

std::vector<Item> expand(const PhonemeClause& clause) {
    std::vector<Item> items;
    items.reserve(clause.phonemes.size() + 4);
    for (const auto& symbol : clause.phonemes) {
        if (symbol == "_") {
            items.push_back({true, nullptr});
            continue;
        }
        const Phoneme* ph = Phonemes::find(symbol);
        if (ph && ph->t == PhonemeType::affricate) {
            for (const auto& part : ph->parts) items.push_back({false, Phonemes::find(part)});
        } else {
            items.push_back({false, ph});
        }
    }
    return items;
}

// Formant targets of the next sounding phoneme after position e, within the clause.
Formants lookAhead(const std::vector<Item>& items, std::size_t e) {
    const std::size_t last = items.size() - 1;
    for (std::size_t k = e + 1; k <= last; ++k) {
        const Item& item = items[k];
        if (item.gap) {
            if (k == last) return neutralF;
            continue;
        }
        if (!item.phoneme) return neutralF;
        if (item.phoneme->f) return *item.phoneme->f;
        if (k == last || item.phoneme->t != PhonemeType::aspirate) return neutralF;
    }
    return neutralF;
}

Segment segment(double dur, const Formants& f) {
    Segment s;
    s.dur = dur;
    s.f = f;
    return s;
}

// Appends the segments of one phoneme and updates the carried formants.
void emitPhoneme(std::vector<Segment>& out, const Phoneme& ph, const std::vector<Item>& items,
                 std::size_t e, Formants& carried, double speed, double sibilanceGain) {
    const double u = ph.d / 1000 / speed;
    switch (ph.t) {
    case PhonemeType::vowel:
    case PhonemeType::liquid:
    case PhonemeType::diphthong:
    case PhonemeType::nasal: {
        Segment s = segment(u, *ph.f);
        s.fEnd = ph.f2;
        s.av = ph.t == PhonemeType::nasal ? 0.55 : 1.0;
        out.push_back(s);
        carried = *ph.f;
        break;
    }
    case PhonemeType::fricative: {
        const Formants f = ph.f.value_or(carried);
        Segment s = segment(u, f);
        s.av = ph.voiced ? 0.5 : 0;
        s.af = ph.sibilant ? ph.amp * sibilanceGain : ph.amp;
        s.nf = ph.nf;
        s.nb = ph.nb;
        s.buzzMod = ph.voiced;
        out.push_back(s);
        carried = f;
        break;
    }
    case PhonemeType::aspirate: {
        const Formants target = lookAhead(items, e);
        Segment s = segment(u, target);
        s.ah = 0.6;
        out.push_back(s);
        carried = target;
        break;
    }
    case PhonemeType::stop: {
        Segment closure = segment(ph.voiced ? 0.045 / speed : 0.055 / speed, *ph.loc);
        closure.av = ph.voiced ? 0.15 : 0;
        closure.fast = true;
        out.push_back(closure);

        Segment burst = segment(burstDur, *ph.loc);
        burst.af = 0.9;
        burst.nf = ph.bf;
        burst.nb = ph.bb;
        burst.fast = true;
        out.push_back(burst);

        carried = *ph.loc;
        if (ph.asp) {
            const Formants target = lookAhead(items, e);
            Segment aspiration = segment(0.04 / speed, target);
            aspiration.ah = 0.5;
            aspiration.fast = true;
            out.push_back(aspiration);
            carried = target;
        }
        break;
    }
    case PhonemeType::affricate:  // replaced by its parts before this point
        break;
    }
}

// Declination over the clause, a lift for exclamations and a final rise or fall
// on the last two voiced segments.
void applyContour(std::vector<Segment>& segments, std::size_t start, char end) {
    const std::size_t n = segments.size() - start;
    if (n == 0) return;
    std::vector<std::size_t> voiced;
    for (std::size_t k = 0; k < n; ++k) {
        Segment& s = segments[start + k];
        s.f0m *= 1.12 - 0.22 * k / n;
        if (end == '!') s.f0m *= 1.1;
        if (s.av > 0.3) voiced.push_back(start + k);
    }
    const std::size_t m = std::min<std::size_t>(2, voiced.size());
    for (std::size_t r = 1; r <= m; ++r) {
        Segment& s = segments[voiced[voiced.size() - m + r - 1]];
        s.f0m *= end == '?' ? 1 + 0.38 * r / m : 1 - 0.22 * r / m;
    }
}

std::size_t lengthOf(const std::vector<Segment>& segments) {
    if (segments.empty()) return emptyLength;
    double total = 0;
    for (const auto& s : segments) total += s.dur;
    const double n = std::ceil((0.05 + total + 0.15) * Dsp::sampleRate);
    // Guarded parameters keep this far below the cap; the clamp keeps the cast defined.
    return n > double(maxSamples) ? maxSamples + 1 : std::size_t(n);
}

// ---- layer renderer ----
//
// A layer runs on two threads, a block of samples at a time. The control path
// steps through the segments and glides the formants on one; the voice, the
// recursive signal chain from glottal source to output, runs on the other a
// few blocks behind. The library calls in between, the sines and the filter
// coefficients, depend on the control path's output alone and are shared out
// to whichever thread is free.

constexpr std::size_t tuningInterval = 8;  // samples between filter coefficient updates
constexpr std::size_t blockSize = 8192;    // samples the control path hands to the voice at once
constexpr std::size_t blockParts = 16;     // parts of a block's sines and coefficients, taken by either thread

// What the voice follows while a segment is current; past the last segment
// the amplitudes fall to 0 and the rest stays as the last segment set it.
struct SourceTargets {
    double voicing = 0, aspiration = 0, frication = 0;
    double alpha = alphaSlow;  // amplitude smoothing coefficient
    double f0 = 0;             // fundamental with the intonation
    bool buzzMod = false;
};

// Centres and bandwidths of the filters at one coefficient update.
struct FilterSettings {
    Formants formants;
    double noiseCentre, noiseWidth;
};

struct Tuning {
    std::array<Dsp::Coefficients, 4> cascade;
    Dsp::Coefficients frication;
};

// Coefficients of the cascade and the frication resonator for given settings.
struct FilterTuner {
    double character;
    Dsp::ResonatorTuner tuners[5];

    Tuning operator()(const FilterSettings& s) {
        return {{tuners[0](s.formants[0], 80), tuners[1](s.formants[1], 110), tuners[2](s.formants[2], 160),
                 tuners[3](3300 * character, 250)},
                tuners[4](s.noiseCentre, s.noiseWidth)};
    }
};

// One block of samples as the control path hands it to the voice. The control
// path fills in the targets, the vibrato phases and the filter settings; the
// sines and coefficients that follow from them are computed in parts.
struct ControlBlock {
    std::array<const SourceTargets*, blockSize> targets;
    std::array<double, blockSize> vibratoPhase;
    std::array<double, blockSize> vibrato;  // sine of the vibrato phase
    std::array<double, blockSize> ring;     // ring modulator factor, when it is on
    std::size_t updates = 0;                // coefficient updates in the block, one per multiple of 8
    std::array<FilterSettings, blockSize / tuningInterval> settings;
    std::array<Tuning, blockSize / tuningInterval> tunings;
};

double glideCoefficient(const SynthParams& p) {
    return 1 - std::exp(-1 / (std::max(0.005, p.glide) * Dsp::sampleRate));
}

// One entry per segment, then one for the silence after the last.
std::vector<SourceTargets> sourceTargets(const std::vector<Segment>& segments, const SynthParams& p,
                                         double ratio) {
    const double base = p.pitch * ratio;
    std::vector<SourceTargets> targets;
    targets.reserve(segments.size() + 1);
    for (const Segment& s : segments) {
        targets.push_back({s.av * (1 - p.breath), std::max(s.ah, (0.7 * s.av + s.ah) * p.breath), s.af,
                           s.fast ? alphaFast : alphaSlow, base * (1 + (s.f0m - 1) * (1 - p.flat)),
                           s.buzzMod});
    }
    SourceTargets after = targets.back();
    after.voicing = after.aspiration = after.frication = 0;
    targets.push_back(after);
    return targets;
}

// Segment timing, the glides of the formants and the noise filter, and the
// vibrato phase: the recursive part of what follows from the segments alone.
struct ControlPath {
    struct State {
        explicit State(int layer) : vibrato{std::fmod(0.33 * layer, 1.0)} {}

        double t = 0;
        std::size_t index = 0;
        Dsp::OnePole formant[3]{{neutralF[0]}, {neutralF[1]}, {neutralF[2]}};
        Dsp::OnePole noiseCentre{3000}, noiseWidth{3000};
        Dsp::Phasor vibrato;
    };

    const std::vector<Segment>& segments;
    const std::vector<SourceTargets>& targets;  // one per segment, then the silence after them
    const SynthParams& p;
    State state;

    void operator()(std::size_t begin, std::size_t end, ControlBlock& block) {
        State s = state;  // a local copy stays in registers, as the block cannot alias it
        const double vibStep = p.vibRate / Dsp::sampleRate;
        const double glide = glideCoefficient(p);
        const double character = p.character;

        std::size_t tuned = 0;
        for (std::size_t i = begin; i < end; ++i) {
            block.vibratoPhase[i - begin] = s.vibrato(vibStep);
            s.t += 1 / Dsp::sampleRate;
            while (s.index < segments.size() && s.t >= segments[s.index].dur) {
                s.t -= segments[s.index].dur;
                ++s.index;
            }
            const bool inside = s.index < segments.size();
            const Segment& seg = segments[inside ? s.index : segments.size() - 1];
            block.targets[i - begin] = &targets[inside ? s.index : segments.size()];

            Formants target = seg.f;
            if (seg.fEnd) {
                const double x = std::min(1.0, s.t / seg.dur);
                const double e = (3 - 2 * x) * (x * x);
                for (int k = 0; k < 3; ++k) target[k] = seg.f[k] + ((*seg.fEnd)[k] - seg.f[k]) * e;
            }
            for (int k = 0; k < 3; ++k) s.formant[k](target[k] * character, glide);
            if (seg.nf > 0) {
                s.noiseCentre(seg.nf, alphaFast);
                s.noiseWidth(seg.nb, alphaFast);
            }
            if (i % tuningInterval == 0) {
                block.settings[tuned++] = {{s.formant[0].y, s.formant[1].y, s.formant[2].y},
                                           s.noiseCentre.y, s.noiseWidth.y};
            }
        }
        block.updates = tuned;
        state = s;
    }
};

// Part of the work on a block that follows from the control path's output
// alone: the vibrato and ring modulator sines of a share of its samples and
// the filter coefficients of a share of its updates.
void finishPart(const SynthParams& p, std::size_t begin, std::size_t end, std::size_t part, ControlBlock& block) {
    constexpr std::size_t samplesPerPart = blockSize / blockParts;
    const std::size_t first = std::min(end, begin + part * samplesPerPart);
    const std::size_t last = std::min(end, first + samplesPerPart);
    for (std::size_t i = first; i < last; ++i)
        block.vibrato[i - begin] = std::sin(Dsp::twoPi * block.vibratoPhase[i - begin]);
    if (p.ringMod > 0) {
        const double ringStep = Dsp::twoPi * p.ringHz;
        for (std::size_t i = first; i < last; ++i)
            block.ring[i - begin] = p.ringMod * std::sin(ringStep * i / Dsp::sampleRate) + (1 - p.ringMod);
    }

    constexpr std::size_t tuningsPerPart = blockSize / tuningInterval / blockParts;
    const std::size_t firstUpdate = std::min(block.updates, part * tuningsPerPart);
    const std::size_t lastUpdate = std::min(block.updates, firstUpdate + tuningsPerPart);
    FilterTuner tuner{p.character, {}};
    for (std::size_t u = firstUpdate; u < lastUpdate; ++u) block.tunings[u] = tuner(block.settings[u]);
}

// Jitter, glottal source, noise, the formant cascade and the frication
// branch: the layer's signal chain, driven by the control path.
struct Voice {
    struct State {
        State(const SynthParams& p, double ratio, int layer)
            : f0Smooth{p.pitch * ratio},
              rng{7919u * unsigned(layer) + 22222u},
              noiseLowPass(std::min(Dsp::maxFrequency, 10000 * p.sibilance + 6000)) {}

        Dsp::OnePole voicing, frication, aspiration;
        Dsp::OnePole f0Smooth;
        Dsp::Jitter jitter;
        Dsp::Phasor glottalPhase;
        Dsp::OnePole glottal;
        Dsp::Xorshift32 rng;
        Dsp::Resonator cascade[4];
        Dsp::Resonator fricationResonator;
        Dsp::LowPass noiseLowPass;
    };

    const SynthParams& p;
    double amp;
    State state;

    void operator()(std::size_t begin, std::size_t end, const ControlBlock& block, double* buffer) {
        State s = state;  // a local copy stays in registers, as the buffer cannot alias it
        const double glide = glideCoefficient(p);
        const double vibDepth = p.vibDepth;
        const bool ringOn = p.ringMod > 0;

        std::size_t tuned = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t k = i - begin;
            const SourceTargets& targets = *block.targets[k];
            s.jitter.step(s.rng);
            const double v = s.voicing(targets.voicing, targets.alpha);
            const double af = s.frication(targets.frication, targets.alpha);
            const double ah = s.aspiration(targets.aspiration, targets.alpha);
            const double f0s = s.f0Smooth(targets.f0, glide);
            const double j = s.jitter();
            const double f0 = f0s * (1 + vibDepth * block.vibrato[k] + j);

            const double phase = s.glottalPhase(f0 / Dsp::sampleRate);
            const double source = s.glottal(2 * phase - 1, glottalCoef);
            const double w = 2 * s.rng() - 1;
            const double afe = targets.buzzMod ? af * (0.55 + 0.45 * std::sin(Dsp::twoPi * phase)) : af;

            if (i % tuningInterval == 0) {
                const Tuning& tuning = block.tunings[tuned++];
                for (int r = 0; r < 4; ++r) s.cascade[r].k = tuning.cascade[r];
                s.fricationResonator.k = tuning.frication;
            }
            const double x = 0.5 * v * source + 0.06 * ah * w;
            const double voiced = s.cascade[3](s.cascade[2](s.cascade[1](s.cascade[0](x))));
            const double noise = s.fricationResonator(s.noiseLowPass(w));
            double out = voiced + 0.35 * afe * noise;
            if (ringOn) out = out * block.ring[k];
            buffer[i] += out * amp;
        }
        state = s;
    }
};

// ---- effects ----

constexpr std::size_t effectBlock = 32768;
constexpr std::size_t effectParts = 16;

// Runs an effect over the buffer in two stages, a block at a time: first(k),
// a function of sample k alone, for every sample, shared by both threads, then
// second(begin, end, values) on one thread, for each block in order.
template <class First, class Second>
void inTwoStages(std::size_t n, First&& first, Second&& second) {
    using Block = std::array<double, effectBlock>;
    constexpr std::size_t partSize = effectBlock / effectParts;
    Pipeline::run<Block, effectParts>(
        (n + effectBlock - 1) / effectBlock, [](std::size_t, Block&) {},
        [&](std::size_t b, Block& block, std::size_t part) {
            const std::size_t begin = std::min(n, b * effectBlock + part * partSize);
            const std::size_t end = std::min(n, begin + partSize);
            for (std::size_t k = begin; k < end; ++k) block[k - b * effectBlock] = first(k);
        },
        [&](std::size_t b, const Block& block) {
            const std::size_t begin = b * effectBlock;
            second(begin, std::min(n, begin + effectBlock), block.data());
        });
}

double peakOf(std::span<const double> samples) {
    constexpr std::size_t chunk = std::size_t(1) << 18;
    std::vector<double> peaks((samples.size() + chunk - 1) / chunk);
    Pipeline::forEach(peaks.size(), [&](std::size_t c) {
        double peak = 0;
        for (const double x : samples.subspan(c * chunk, std::min(chunk, samples.size() - c * chunk)))
            peak = std::max(peak, std::abs(x));
        peaks[c] = peak;
    });
    double peak = 1e-9;
    for (const double chunkPeak : peaks) peak = std::max(peak, chunkPeak);
    return peak;
}

constexpr std::size_t conversionChunk = std::size_t(1) << 18;  // 2 MiB of doubles

// Flanger, saturation with DC removal, peak limit and fades; the result in
// single precision. The buffer is used up.
std::vector<float> applyEffects(SampleBuffer& buffer, const SynthParams& p) {
    const std::span<double> samples = buffer.samples();
    const std::size_t n = samples.size();
    double peak = 1e-9;
    if (p.flange > 0) {
        Dsp::Flanger flanger(p.flange);
        inTwoStages(n, Dsp::Flanger::delayAt, [&](std::size_t begin, std::size_t end, const double* delays) {
            for (std::size_t k = begin; k < end; ++k) {
                samples[k] = flanger(samples[k], delays[k - begin]);
                peak = std::max(peak, std::abs(samples[k]));
            }
        });
    } else {
        peak = peakOf(samples);
    }

    // Saturation of the peak-normalised signal, then DC removal.
    const double scale = 0.85 / peak;
    const double norm = std::tanh(p.drive);
    Dsp::DcBlocker dcBlocker;
    double saturatedPeak = 1e-9;
    inTwoStages(n, [&](std::size_t k) { return std::tanh(samples[k] * scale * p.drive) / norm; },
                [&](std::size_t begin, std::size_t end, const double* saturated) {
                    Dsp::DcBlocker dc = dcBlocker;  // locals stay in registers
                    double largest = saturatedPeak;
                    for (std::size_t k = begin; k < end; ++k) {
                        samples[k] = dc(saturated[k - begin]);
                        largest = std::max(largest, std::abs(samples[k]));
                    }
                    dcBlocker = dc;
                    saturatedPeak = largest;
                });

    // Limit and fade a chunk, convert it and hand its pages back, which the
    // output then takes over instead of fresh ones.
    const bool limit = saturatedPeak > peakLimit;
    const double gain = peakLimit / saturatedPeak;
    std::vector<float> out;
    out.reserve(n);
    adviseHugePages(out.data(), n * sizeof(float));
    for (std::size_t begin = 0; begin < n; begin += conversionChunk) {
        const std::size_t end = std::min(n, begin + conversionChunk);
        for (std::size_t k = begin; k < end; ++k) {
            if (limit) samples[k] *= gain;
            if (k < fadeSamples) samples[k] *= k / fadeLength;
            if (n - 1 - k < fadeSamples) samples[k] *= (n - 1 - k) / fadeLength;
        }
        out.insert(out.end(), samples.begin() + begin, samples.begin() + end);
        buffer.releaseBefore(end);
    }
    return out;
}

}  // namespace

const Harmony& harmony(const std::string& name) {
    static const std::unordered_map<std::string, Harmony> table{
        {"off", {{1.0}, {1.0}}},
        {"detune", {{0.988, 1.0, 1.013}, {0.8, 1.0, 0.8}}},
        {"octaves", {{0.5, 1.0, 2.0}, {0.7, 1.0, 0.45}}},
        {"fifth", {{1.0, 1.4983}, {1.0, 0.8}}},
        {"minor", {{1.0, 1.1892, 1.4983}, {1.0, 0.8, 0.75}}},
        {"major", {{1.0, 1.2599, 1.4983}, {1.0, 0.8, 0.75}}},
    };
    const auto it = table.find(name);
    return it == table.end() ? table.at("off") : it->second;
}

// Parameters may come from anywhere (a hand-edited preferences store, JSON),
// so any double may be NaN, infinite, zero or negative. NaN takes the field's
// default; every other value is clamped to a range that holds every slider
// range and every stock voice, so those render exactly as given. Within the
// bounds the fundamental stays positive and below the Nyquist limit, the
// durations and the length stay finite (speed > 0), the saturation never
// divides by zero (drive > 0), the feedback of the flanger stays below 1 and
// the noise low-pass cut-off stays inside the audio band, so every buffer is
// finite and the peak limiter bounds it.
SynthParams guarded(const SynthParams& p) {
    const SynthParams defaults;
    const auto bound = [](double value, double fallback, double lo, double hi) {
        return std::isnan(value) ? fallback : std::clamp(value, lo, hi);
    };
    SynthParams g = p;
    g.pitch = bound(p.pitch, defaults.pitch, 20, 2000);
    g.speed = bound(p.speed, defaults.speed, 0.1, 10);
    g.glide = bound(p.glide, defaults.glide, 0, 10);
    g.vibDepth = bound(p.vibDepth, defaults.vibDepth, 0, 0.5);
    g.vibRate = bound(p.vibRate, defaults.vibRate, 0, 100);
    g.character = bound(p.character, defaults.character, 0.25, 4);
    g.drive = bound(p.drive, defaults.drive, 0.1, 20);
    g.breath = bound(p.breath, defaults.breath, 0, 1);
    g.ringMod = bound(p.ringMod, defaults.ringMod, 0, 1);
    g.ringHz = bound(p.ringHz, defaults.ringHz, 0, 1000);
    g.flange = bound(p.flange, defaults.flange, 0, 1);
    g.flat = bound(p.flat, defaults.flat, 0, 1);
    g.sibilance = bound(p.sibilance, defaults.sibilance, 0, 1);
    return g;
}

std::vector<Segment> buildSegments(const std::vector<PhonemeClause>& clauses, const SynthParams& p) {
    const double sibilanceGain = std::pow(10.0, p.sibilance - 0.5);
    Formants carried = neutralF;
    std::vector<Segment> segments;
    for (const auto& clause : clauses) {
        const auto items = expand(clause);
        const std::size_t start = segments.size();
        for (std::size_t e = 0; e < items.size(); ++e) {
            if (items[e].gap)
                segments.push_back(segment(wordGap, carried));
            else if (items[e].phoneme)
                emitPhoneme(segments, *items[e].phoneme, items, e, carried, p.speed, sibilanceGain);
        }
        applyContour(segments, start, clause.end);
        segments.push_back(segment(clause.end == ',' ? 0.22 : 0.42, carried));
    }
    return segments;
}

void renderLayer(std::span<double> buffer, const std::vector<Segment>& segments,
                 const SynthParams& p, std::size_t n, double ratio, double amp, int layer) {
    if (segments.empty() || n <= leadIn) return;
    const auto targets = sourceTargets(segments, p, ratio);
    ControlPath control{segments, targets, p, ControlPath::State(layer)};
    Voice voice{p, amp, Voice::State(p, ratio, layer)};
    const auto blockAt = [n](std::size_t k) {
        const std::size_t begin = leadIn + k * blockSize;
        return std::pair{begin, std::min(n, begin + blockSize)};
    };
    Pipeline::run<ControlBlock, blockParts>(
        (n - leadIn + blockSize - 1) / blockSize,
        [&](std::size_t k, ControlBlock& block) {
            const auto [begin, end] = blockAt(k);
            control(begin, end, block);
        },
        [&](std::size_t k, ControlBlock& block, std::size_t part) {
            const auto [begin, end] = blockAt(k);
            finishPart(p, begin, end, part, block);
        },
        [&](std::size_t k, const ControlBlock& block) {
            const auto [begin, end] = blockAt(k);
            voice(begin, end, block, buffer.data());
        });
}

std::size_t plannedLength(const std::vector<PhonemeClause>& clauses, const SynthParams& p) {
    return lengthOf(buildSegments(clauses, guarded(p)));
}

void renderLayers(std::span<double> buffer, const std::vector<Segment>& segments, const SynthParams& p) {
    const Harmony& chord = harmony(p.harmony);
    for (std::size_t k = 0; k < chord.ratios.size(); ++k)
        renderLayer(buffer, segments, p, buffer.size(), chord.ratios[k], chord.amps[k], int(k));
}

std::vector<float> render(const std::vector<PhonemeClause>& clauses, const SynthParams& p) {
    const SynthParams params = guarded(p);
    const auto segments = buildSegments(clauses, params);
    SampleBuffer buffer(std::min(lengthOf(segments), maxSamples));
    renderLayers(buffer.samples(), segments, params);
    return applyEffects(buffer, params);
}

}  // namespace Synth
