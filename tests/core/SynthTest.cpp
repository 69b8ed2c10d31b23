#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "Engine.h"
#include "Harmony.h"
#include "Presets.h"
#include "Synth.h"
#include "VoiceParameters.h"
#include "WorkerThread.h"

using namespace vantrel;

namespace {

using Synth::Segment;

PhonemeClause clause(const std::string& symbols, char end = '.') {
    PhonemeClause c;
    std::istringstream in(symbols);
    for (std::string s; in >> s;) c.phonemes.push_back(s);
    c.end = end;
    return c;
}

std::vector<Segment> segmentsOf(const std::string& symbols, char end = '.', SynthParams p = {}) {
    return Synth::buildSegments({clause(symbols, end)}, p);
}

constexpr Formants neutral{500, 1400, 2400};

// ---- segment builder ----

TEST(BuildSegments, EmptyInputAndEmptyClauses) {
    EXPECT_TRUE(Synth::buildSegments({}, {}).empty());
    for (const auto& [end, pause] : {std::pair{',', 0.22}, {'.', 0.42}, {'?', 0.42}, {';', 0.42}}) {
        const auto segs = segmentsOf("", end);
        ASSERT_EQ(segs.size(), 1u);
        EXPECT_EQ(segs[0].dur, pause);
        EXPECT_EQ(segs[0].f, neutral);
        EXPECT_EQ(segs[0].av + segs[0].ah + segs[0].af, 0);
    }
}

TEST(BuildSegments, FormantsForSoundsWithoutTheirOwn) {
    struct Case {
        std::string symbols;
        std::size_t index;
        Formants f;
    };
    const Formants ay{730, 1090, 2440};
    const std::vector<Case> cases{
        {"_ AA", 0, neutral},               // word gap at the very start
        {"S AA", 0, neutral},               // voiceless fricative first
        {"AY S", 1, ay},                    // S borrows the diphthong's start
        {"HH AY", 0, ay},                   // aspiration looks ahead
        {"HH _ AY", 0, ay},                 // across a word gap
        {"HH", 0, neutral},                 // clause ends in HH
        {"HH S", 0, neutral},               // S has no formants
        {"HH HH AY", 0, ay},                // HH is skipped by the look-ahead
        {"HH XX AY", 0, neutral},           // unknown symbol stops the search
        {"AA XX _", 1, {730, 1090, 2440}},  // unknown symbol keeps carried formants
        {"B _", 2, {300, 900, 2200}},       // unaspirated stop carries its locus
        {"P IY _", 4, {270, 2290, 3010}},   // carried after the vowel
    };
    for (const auto& c : cases) {
        const auto segs = segmentsOf(c.symbols);
        ASSERT_GT(segs.size(), c.index) << c.symbols;
        EXPECT_EQ(segs[c.index].f, c.f) << c.symbols;
    }
}

TEST(BuildSegments, StopsAtSpeedTwo) {
    SynthParams p;
    p.speed = 2;
    const auto segs = segmentsOf("P AA", '.', p);
    ASSERT_EQ(segs.size(), 5u);
    EXPECT_EQ(segs[0].dur, 0.055 / 2);
    EXPECT_EQ(segs[1].dur, 0.014);
    EXPECT_EQ(segs[1].af, 0.9);
    EXPECT_EQ(segs[1].nf, 800);
    EXPECT_EQ(segs[2].dur, 0.04 / 2);
    EXPECT_EQ(segs[2].ah, 0.5);
    EXPECT_EQ(segs[2].f, (Formants{730, 1090, 2440}));
    EXPECT_EQ(segs[3].dur, 150.0 / 1000 / 2);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(segs[k].fast);
    EXPECT_FALSE(segs[3].fast);
    EXPECT_EQ(segs[4].dur, 0.42);  // the pause is not scaled

    const auto b = segmentsOf("B");
    ASSERT_EQ(b.size(), 3u);  // closure, burst, pause
    EXPECT_EQ(b[0].dur, 0.045);
    EXPECT_EQ(b[0].av, 0.15);
    EXPECT_EQ(b[2].f, (Formants{300, 900, 2200}));
}

TEST(BuildSegments, AffricatesExpandIntoTheirParts) {
    const auto ch = segmentsOf("CH");
    const auto parts = segmentsOf("T SH");
    ASSERT_EQ(ch.size(), parts.size());
    for (std::size_t k = 0; k < ch.size(); ++k) {
        EXPECT_EQ(ch[k].dur, parts[k].dur);
        EXPECT_EQ(ch[k].af, parts[k].af);
        EXPECT_EQ(ch[k].f0m, parts[k].f0m);
    }
}

TEST(BuildSegments, SibilanceScalesOnlySibilants) {
    SynthParams p;
    EXPECT_EQ(segmentsOf("S", '.', p)[0].af, 0.45);
    p.sibilance = 1.0;
    EXPECT_EQ(segmentsOf("S", '.', p)[0].af, 0.45 * std::pow(10.0, 0.5));
    EXPECT_EQ(segmentsOf("F", '.', p)[0].af, 0.45);
}

// The contour's own numbers are held by the golden renders; here, its shape:
// the pitch declines over the clause, a question ends rising and a statement
// falling, and an exclamation is lifted throughout.
TEST(BuildSegments, ContourDeclinesAndEndsRisingOrFalling) {
    // AA T AA S: AA, closure, burst, aspiration, AA, S; S is voiceless.
    const auto question = segmentsOf("AA T AA S", '?');
    const auto statement = segmentsOf("AA T AA S", '.');
    const auto exclamation = segmentsOf("AA T AA S", '!');
    ASSERT_EQ(question.size(), 7u);
    ASSERT_EQ(statement.size(), 7u);
    const std::vector<std::size_t> plain{1, 2, 3, 5};  // what the clause's end leaves alone
    for (std::size_t k = 0; k + 1 < plain.size(); ++k)
        EXPECT_GT(statement[plain[k]].f0m, statement[plain[k + 1]].f0m) << plain[k];
    for (std::size_t k : plain) {
        EXPECT_EQ(question[k].f0m, statement[k].f0m) << k;
        EXPECT_GT(exclamation[k].f0m, statement[k].f0m) << k;
    }
    EXPECT_GT(question[4].f0m, question[3].f0m);
    EXPECT_LT(statement[4].f0m, statement[3].f0m);
    EXPECT_GT(question[0].f0m, statement[0].f0m);
    // Unknown symbols neither emit nor count.
    const auto withUnknown = segmentsOf("AA XX T AA S", '?');
    ASSERT_EQ(withUnknown.size(), question.size());
    for (std::size_t k = 0; k < question.size(); ++k) EXPECT_EQ(withUnknown[k].f0m, question[k].f0m);
}

// ---- voice layers ----

// The mix of a text's layers, rendered in stretches of `stretch` samples,
// with or without a worker thread.
std::vector<double> mix(const SynthParams& p, const std::vector<PhonemeClause>& text, std::size_t stretch = SIZE_MAX,
                        bool worker = true) {
    const SynthParams g = Synth::guarded(p);
    const auto plan = Synth::plan(text, g);
    const std::size_t n = Synth::lengthOf(plan.segments);
    Synth::VoiceLayers layers(g);
    Synth::ControlRing ring;
    WorkerThread thread;
    std::vector<double> out(n);
    double peak = 0;
    for (std::size_t at = 0; at < n; at = layers.rendered())
        EXPECT_TRUE(layers.render(plan.segments, std::min(n, at + std::min(stretch, n)), out.data() + at, peak, nullptr,
                                  worker ? &thread : nullptr, ring));
    return out;
}

TEST(VoiceLayers, LeadInStaysSilent) {
    const auto buffer = mix({}, {clause("AA")});
    for (std::size_t i = 0; i < 2208; ++i) ASSERT_EQ(buffer[i], 0.0) << i;
    EXPECT_NE(buffer[2208], 0.0);
}

// A live rendering renders a few blocks at a time, while its plan grows
// clause by clause: the mix is the same as one rendered whole, to the bit.
TEST(VoiceLayers, MixDoesNotDependOnHowItIsRendered) {
    const std::vector<PhonemeClause> text{clause("Z AA V IY S", ','), clause("HH Y UW M AX N", '?'),
                                          clause("AY _ AE M", '!')};
    for (const char* voice : {"CLASSIC", "HARMONIZER", "CHOIR"}) {
        const SynthParams p = *Presets::findStock(voice);
        const auto whole = mix(p, text);
        EXPECT_EQ(mix(p, text, 1000, false), whole) << voice;
        EXPECT_EQ(mix(p, text, 20000), whole) << voice;

        const SynthParams g = Synth::guarded(p);
        Synth::Planner planner(g, 1);
        Synth::VoiceLayers layers(g);
        Synth::ControlRing ring;
        std::vector<double> grown(whole.size());
        double peak = 0;
        for (const PhonemeClause& c : text) {
            planner.add({&c, 1}, {});
            const std::size_t to = Synth::VoiceLayers::coveredBy(planner.seconds());
            layers.render(planner.plan().segments, to, grown.data() + layers.rendered(), peak, nullptr, nullptr, ring);
        }
        planner.finish({});
        layers.render(planner.plan().segments, grown.size(), grown.data() + layers.rendered(), peak, nullptr, nullptr,
                      ring);
        EXPECT_EQ(grown, whole) << voice;
    }
}

TEST(VoiceLayers, RingModulatorAtFullDepthMultipliesBySine) {
    SynthParams p;
    const auto dry = mix(p, {clause("AA")});
    p.ringMod = 1;
    const auto ringed = mix(p, {clause("AA")});
    for (std::size_t i = 0; i < dry.size(); ++i)
        ASSERT_EQ(ringed[i], dry[i] * std::sin(2 * M_PI * 40 * double(i) / 44100)) << i;
}

// ---- the whole rendering ----

std::vector<float> render(std::string_view text, const SynthParams& p = {}) {
    Engine engine;
    engine.setVoice(p);
    return engine.render(text, Engine::TooLong::refuse, {.split = UtteranceBounds::Split::whole}).samples;
}

TEST(Render, EmptyInputGivesSilence) { EXPECT_EQ(render(""), std::vector<float>(8820, 0.0f)); }

TEST(Render, LengthPeakAndFades) {
    const auto segs = Synth::buildSegments(G2P::convert("Hello, world."), {});
    double total = 0;
    for (const auto& s : segs) total += s.dur;
    const auto out = render("Hello, world.");
    EXPECT_EQ(out.size(), std::size_t(std::ceil((0.05 + total + 0.15) * 44100)));

    float peak = 0;
    for (const float x : out) peak = std::max(peak, std::abs(x));
    EXPECT_NEAR(peak, 0.95f, 1e-6);
    EXPECT_EQ(out.front(), 0.0f);
    EXPECT_EQ(out.back(), 0.0f);
}

// The chords' values are checked where they are heard: HARMONIZER (minor) and
// CHOIR (major) against the reference renders in GoldenRenderTest.
TEST(Render, HarmonyTable) {
    // The worked example: "minor" stacks three voices at 1.0, 1.1892 and
    // 1.4983 times the pitch.
    EXPECT_EQ(Synth::harmony("minor").ratios, (std::vector<double>{1.0, 1.1892, 1.4983}));
    const auto off = render("Hi.");
    for (const std::string name : {"Off", "", "chorus"}) {
        EXPECT_EQ(Synth::harmony(name).ratios, std::vector<double>{1.0}) << name;
        SynthParams p;
        p.harmony = name;
        EXPECT_EQ(render("Hi.", p), off) << name;
    }
}

// ---- parameter guard ----

TEST(Guard, StockVoicesAndSliderEndsPassUnchanged) {
    for (const auto& preset : Presets::stock()) EXPECT_EQ(Synth::guarded(preset.params), preset.params);
    // The sliders' ends, from the table the window's sliders read.
    SynthParams low, high;
    low.harmony = "major";
    high.harmony = "fifth";
    for (const ParamInfo& info : VoiceParameters::table) {
        if (!info.field) continue;
        low.*info.field = info.slider.lo;
        high.*info.field = info.slider.hi;
    }
    EXPECT_EQ(Synth::guarded(low), low);
    EXPECT_EQ(Synth::guarded(high), high);
}

TEST(Guard, HostileValuesGiveFiniteBoundedBuffers) {
    const std::vector<double SynthParams::*> fields{
        &SynthParams::pitch,    &SynthParams::speed,     &SynthParams::glide,  &SynthParams::vibDepth,
        &SynthParams::vibRate,  &SynthParams::character, &SynthParams::drive,  &SynthParams::breath,
        &SynthParams::ringMod,  &SynthParams::ringHz,    &SynthParams::flange, &SynthParams::flat,
        &SynthParams::sibilance};
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> hostile{std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.0, -1.0, 1e300};
    for (std::size_t f = 0; f < fields.size(); ++f) {
        for (const double value : hostile) {
            SynthParams p;
            p.*fields[f] = value;
            const SynthParams g = Synth::guarded(p);
            if (std::isnan(value)) {
                EXPECT_EQ(g.*fields[f], SynthParams{}.*fields[f]);
            }
            const auto out = render("Hiss!", p);
            ASSERT_LT(out.size(), std::size_t(30 * 44100)) << "field " << f << " value " << value;
            for (const float x : out)
                ASSERT_TRUE(std::isfinite(x) && std::abs(x) <= 0.95f) << "field " << f << " value " << value;
        }
    }
}

}  // namespace
