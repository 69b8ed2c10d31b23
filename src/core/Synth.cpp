#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "Dsp.h"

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
constexpr double fadeLength = 441;
constexpr double peakLimit = 0.95;

// ---- layer renderer ----

constexpr std::size_t blockSize = 256;
constexpr int resonators = 5;  // the cascade R1 to R4, then the frication resonator

// The per-sample values that one pass of the layer renderer hands to the next.
struct SourceFrame {
    double vibrato;        // sine of the vibrato phase
    double ring;           // ring modulator factor, when it is on
    double excitation;     // cascade input: voicing and aspiration noise
    double noise;          // white noise for the frication branch
    double fricationGain;  // 0.35 times the (buzz-modulated) frication amplitude
};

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
    return n >= double(maxSamples) ? maxSamples + 1 : std::size_t(n);
}

// ---- effects ----

double peakOf(const std::vector<double>& buffer) {
    double peak = 1e-9;
    for (const double x : buffer) peak = std::max(peak, std::abs(x));
    return peak;
}

void applyEffects(std::vector<double>& buffer, const SynthParams& p) {
    const std::size_t n = buffer.size();
    if (p.flange > 0) {
        Dsp::Flanger flanger(p.flange);
        for (double& x : buffer) x = flanger(x);
    }

    // Saturation of the peak-normalised signal, then DC removal.
    const double scale = 0.85 / peakOf(buffer);
    const double norm = std::tanh(p.drive);
    Dsp::DcBlocker dcBlocker;
    double peak = 1e-9;
    for (double& x : buffer) {
        x = dcBlocker(std::tanh(x * scale * p.drive) / norm);
        peak = std::max(peak, std::abs(x));
    }

    if (peak > peakLimit) {
        const double gain = peakLimit / peak;
        for (double& x : buffer) x *= gain;
    }

    for (std::size_t c = 0; c < std::size_t(fadeLength); ++c) {
        buffer[c] *= c / fadeLength;
        buffer[n - 1 - c] *= c / fadeLength;
    }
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

void renderLayer(std::vector<double>& buffer, const std::vector<Segment>& segments,
                 const SynthParams& p, std::size_t n, double ratio, double amp, int layer) {
    if (segments.empty()) return;

    const double base = p.pitch * ratio;
    const double g = 1 - std::exp(-1 / (std::max(0.005, p.glide) * Dsp::sampleRate));
    const double vibStep = p.vibRate / Dsp::sampleRate;
    const double ringStep = Dsp::twoPi * p.ringHz;
    const bool ringOn = p.ringMod > 0;
    const double dt = 1 / Dsp::sampleRate;

    // Control and source state.
    double t = 0;
    std::size_t index = 0;
    Dsp::OnePole formant[3]{{neutralF[0]}, {neutralF[1]}, {neutralF[2]}};
    Dsp::OnePole noiseCentre{3000}, noiseWidth{3000};
    Dsp::OnePole voicing, frication, aspiration;
    Dsp::OnePole f0Smooth{base};
    Dsp::Phasor vibrato{std::fmod(0.33 * layer, 1.0)};
    Dsp::Jitter jitter;
    Dsp::Phasor glottalPhase;
    Dsp::OnePole glottal;
    Dsp::Xorshift32 rng{7919u * unsigned(layer) + 22222u};
    Dsp::ResonatorTuner tuners[resonators];

    // Filter state.
    Dsp::Resonator cascade[4];
    Dsp::Resonator fricationResonator;
    Dsp::LowPass noiseLowPass(std::min(Dsp::maxFrequency, 10000 * p.sibilance + 6000));

    // Each block runs in three passes, which keeps the library calls out of the
    // filter loop: the sines that depend on time alone, then the segments with
    // the smoothing, the source signals and the filter coefficients, then the
    // filters, whose state stays in registers.
    std::array<SourceFrame, blockSize> frames;
    std::array<std::array<Dsp::Coefficients, resonators>, blockSize / 8 + 1> tunings;

    for (std::size_t blockStart = leadIn; blockStart < n; blockStart += blockSize) {
        const std::size_t blockEnd = std::min(n, blockStart + blockSize);

        for (std::size_t i = blockStart; i < blockEnd; ++i) {
            SourceFrame& frame = frames[i - blockStart];
            frame.vibrato = std::sin(Dsp::twoPi * vibrato(vibStep));
            if (ringOn) frame.ring = p.ringMod * std::sin(ringStep * i / Dsp::sampleRate) + (1 - p.ringMod);
        }

        std::size_t tuned = 0;
        for (std::size_t i = blockStart; i < blockEnd; ++i) {
            t += dt;
            while (index < segments.size() && t >= segments[index].dur) {
                t -= segments[index].dur;
                ++index;
            }
            const bool inside = index < segments.size();
            const Segment& s = segments[inside ? index : segments.size() - 1];

            Formants target = s.f;
            if (s.fEnd) {
                const double x = std::min(1.0, t / s.dur);
                const double e = (3 - 2 * x) * (x * x);
                for (int k = 0; k < 3; ++k) target[k] = s.f[k] + ((*s.fEnd)[k] - s.f[k]) * e;
            }
            const double voicingTarget = inside ? s.av * (1 - p.breath) : 0;
            const double aspirationTarget = inside ? std::max(s.ah, (0.7 * s.av + s.ah) * p.breath) : 0;
            const double fricationTarget = inside ? s.af : 0;
            const double alpha = s.fast ? alphaFast : alphaSlow;

            for (int k = 0; k < 3; ++k) formant[k](target[k] * p.character, g);
            if (s.nf > 0) {
                noiseCentre(s.nf, alphaFast);
                noiseWidth(s.nb, alphaFast);
            }
            jitter.step(rng);
            const double v = voicing(voicingTarget, alpha);
            const double af = frication(fricationTarget, alpha);
            const double ah = aspiration(aspirationTarget, alpha);
            const double f0s = f0Smooth(base * (1 + (s.f0m - 1) * (1 - p.flat)), g);
            const double j = jitter();
            SourceFrame& frame = frames[i - blockStart];
            const double f0 = f0s * (1 + p.vibDepth * frame.vibrato + j);

            if (i % 8 == 0) {
                auto& k = tunings[tuned++];
                k[0] = tuners[0](formant[0].y, 80);
                k[1] = tuners[1](formant[1].y, 110);
                k[2] = tuners[2](formant[2].y, 160);
                k[3] = tuners[3](3300 * p.character, 250);
                k[4] = tuners[4](noiseCentre.y, noiseWidth.y);
            }

            const double phase = glottalPhase(f0 / Dsp::sampleRate);
            const double source = glottal(2 * phase - 1, glottalCoef);
            const double w = 2 * rng() - 1;
            const double afe = s.buzzMod ? af * (0.55 + 0.45 * std::sin(Dsp::twoPi * phase)) : af;

            frame.excitation = 0.5 * v * source + 0.06 * ah * w;
            frame.noise = w;
            frame.fricationGain = 0.35 * afe;
        }

        tuned = 0;
        for (std::size_t i = blockStart; i < blockEnd; ++i) {
            if (i % 8 == 0) {
                const auto& k = tunings[tuned++];
                for (int r = 0; r < 4; ++r) cascade[r].k = k[r];
                fricationResonator.k = k[4];
            }
            const SourceFrame& frame = frames[i - blockStart];
            const double voiced = cascade[3](cascade[2](cascade[1](cascade[0](frame.excitation))));
            const double noise = fricationResonator(noiseLowPass(frame.noise));
            double out = voiced + frame.fricationGain * noise;
            if (ringOn) out = out * frame.ring;
            buffer[i] += out * amp;
        }
    }
}

std::vector<double> renderLayers(const std::vector<Segment>& segments, const SynthParams& p,
                                 std::size_t n) {
    const Harmony& chord = harmony(p.harmony);
    std::vector<double> buffer(n, 0.0);
    const std::size_t layers = chord.ratios.size();

    // Extra layers render into their own buffers on other threads; adding them
    // afterwards in layer order gives exactly the sums of rendering one after
    // another into one buffer.
    std::vector<std::vector<double>> extra(layers - 1);
    std::vector<std::jthread> workers;
    for (std::size_t k = 1; k < layers; ++k) {
        auto job = [&, k] {
            extra[k - 1].assign(n, 0.0);
            renderLayer(extra[k - 1], segments, p, n, chord.ratios[k], chord.amps[k], int(k));
        };
        try {
            workers.emplace_back(job);
        } catch (const std::system_error&) {
            job();
        }
    }
    renderLayer(buffer, segments, p, n, chord.ratios[0], chord.amps[0], 0);
    workers.clear();  // joins
    for (const auto& layer : extra)
        for (std::size_t i = 0; i < n; ++i) buffer[i] += layer[i];
    return buffer;
}

std::size_t plannedLength(const std::vector<PhonemeClause>& clauses, const SynthParams& p) {
    return lengthOf(buildSegments(clauses, guarded(p)));
}

std::vector<float> render(const std::vector<PhonemeClause>& clauses, const SynthParams& p) {
    const SynthParams params = guarded(p);
    const auto segments = buildSegments(clauses, params);
    auto buffer = renderLayers(segments, params, std::min(lengthOf(segments), maxSamples));
    applyEffects(buffer, params);
    return {buffer.begin(), buffer.end()};
}

}  // namespace Synth
