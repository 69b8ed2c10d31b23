#pragma once
// The segment builder: phoneme clauses to one timed list of acoustic targets,
// with each clause's intonation, and where each word and each anchor (a mark
// or a pause placed between words) falls in the list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "G2P.h"
#include "Phonemes.h"
#include "SampleRate.h"
#include "SynthParams.h"

namespace vantrel {

namespace Synth {

// Formants of a neutral vowel: where every layer's filters start, and the
// target of sounds without formants of their own.
constexpr Formants neutralF{500, 1400, 2400};

struct Segment {
    double dur = 0;  // seconds
    Formants f{};
    std::optional<Formants> fEnd;   // glides from f to fEnd over the segment
    double av = 0, ah = 0, af = 0;  // voicing, aspiration and frication amplitudes
    double nf = 0, nb = 0;          // frication resonator centre and bandwidth
    bool buzzMod = false;           // frication modulated by the glottal cycle
    double f0m = 1.0;               // intonation, as a factor on the pitch
    double pitchScale = 1.0;        // prosody on top of the intonation
    bool fast = false;              // amplitudes follow quickly (stops)
};

// Prosody of one word on top of the voice: its pace divides its phonemes'
// durations, the gap before it and, for a clause's last word, the clause's
// pause; its pitch is a factor on the fundamental.
struct WordProsody {
    double pace = 1, pitch = 1;
};

// A place between two words, to report or to pause at.
struct Anchor {
    std::size_t beforeWord = 0;  // over all words of all clauses; the word count for the very end
    double pause = 0;            // seconds of silence inserted there
};

struct Pacing {
    double pace = 1;                     // of the whole text, on top of each word's
    std::span<const WordProsody> words;  // one per word, or none for all at 1
    std::span<const Anchor> anchors;     // in order of beforeWord
};

// The start of a segment that a rendering has not reached (yet).
constexpr std::uint64_t unreached = UINT64_MAX;

struct SegmentPlan {
    std::vector<Segment> segments;
    std::vector<std::size_t> words;    // per word: its first segment (the next one when it has none)
    std::vector<std::size_t> anchors;  // per anchor: the segment that follows it
    std::vector<std::size_t> clauses;  // per clause: its first segment, before the anchors at its start
};

// A silence long enough for a live rendering to rest through its middle
// (a pause of a second or more in the markup): no layer sounds in it.
constexpr double restingPause = 1.0;
inline bool isRest(const Segment& s) { return s.av == 0 && s.ah == 0 && s.af == 0 && s.dur >= restingPause; }

// Lays out a text clause by clause as its clauses arrive, with the same
// segments as one plan of them all. The pacing given with each call covers
// every word and anchor known so far.
class Planner {
public:
    Planner(const SynthParams& p, double pace);
    ~Planner();
    Planner(Planner&&) noexcept;
    Planner& operator=(Planner&&) noexcept;

    // Lays out the clauses after those laid out so far.
    void add(std::span<const PhonemeClause> clauses, const Pacing& pacing);
    // After the last clause: the anchors that follow the last word.
    void finish(const Pacing& pacing);

    const SegmentPlan& plan() const;
    // The segments' durations summed in order, as lengthOf() sums them.
    double seconds() const;
    // Of those, the segments that are not rests.
    double soundingSeconds() const;

private:
    class Builder;
    std::unique_ptr<Builder> m_builder;
};

SegmentPlan plan(const std::vector<PhonemeClause>& clauses, const SynthParams& p, const Pacing& pacing = {});
std::vector<Segment> buildSegments(const std::vector<PhonemeClause>& clauses, const SynthParams& p);

// Silence before the first segment of every layer, and after the last one.
constexpr double leadInSeconds = 0.05;
constexpr double tailSeconds = 0.15;
constexpr std::size_t leadIn = Audio::samplesIn(50);
static_assert(leadIn == leadInSeconds * Audio::sampleRate);

// Longest rendering, in samples (one hour). Longer texts are refused, split
// or cut short by the callers; render() itself never goes beyond it.
constexpr std::size_t maxSamples = std::size_t(60) * 60 * Audio::sampleRate;

// Samples a rendering of these segments holds; maxSamples + 1 for anything
// longer than maxSamples.
std::size_t lengthOf(const std::vector<Segment>& segments);
// The same for segments whose durations add up to seconds (summed in order);
// with most, up to that many samples + 1.
std::size_t lengthOf(double seconds, bool empty, std::size_t most = maxSamples);

}  // namespace Synth

}  // namespace vantrel
