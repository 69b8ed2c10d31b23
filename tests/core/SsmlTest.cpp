// The speech markup reader: what is spoken, where it came from, and what
// the tags ask for.
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <sstream>

#include "Ssml.h"

using namespace vantrel;

namespace {

// The spoken text with runs of white space as one blank, trimmed.
std::string words(const Ssml::Document& doc) {
    // Extraction with >> skips blanks and line breaks alike, so the tests need not know how much
    // white space the reader puts between parts.
    std::istringstream in(doc.text);
    std::string out, word;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k) out += piece;
    return out;
}

// Text inside `depth` elements opened by `open` and closed by `close`.
std::string nested(std::string_view open, std::string_view close, std::size_t depth, std::string_view text) {
    // The tags are repeated, not built by recursion, so a depth of 100000 is fine here.
    // nested("<s>", "</s>", 2, "Hi") gives "<s><s>Hi</s></s>".
    return repeated(open, depth) + std::string(text) + repeated(close, depth);
}

// Well-formed input, with or without a root element. Character references come out as UTF-8:
// &#233; becomes the two bytes c3 a9. A break leaves white space between the words beside it,
// which is why "one<ssml:break/>two" reads as two words.
TEST(Ssml, TagsAreNeverSpokenAndUnknownElementsSpeakTheirText) {
    struct Case {
        std::string markup, spoken;
    };
    const std::vector<Case> cases{
        {"<speak>Hello world</speak>", "Hello world"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE speak>\n<speak version=\"1.1\" "
         "xmlns=\"http://www.w3.org/2001/10/synthesis\">"
         "Hi <!-- not this --> there</speak>",
         "Hi there"},
        {"<speak><voice name=\"x\"><emphasis level=\"strong\">Loud</emphasis> and <lang xml:lang=\"en\">clear</lang>"
         "</voice></speak>",
         "Loud and clear"},
        {"<speak>A &amp; B &lt;tag&gt; &quot;q&quot; &apos;s&apos;</speak>", "A & B <tag> \"q\" 's'"},
        {"<speak>caf&#233; &#x263A;</speak>", "caf\xc3\xa9 \xe2\x98\xba"},
        {"<speak><![CDATA[<not a tag> & more]]></speak>", "<not a tag> & more"},
        {"Plain <b>text</b> without a root", "Plain text without a root"},
        {"<ssml:speak xmlns:ssml=\"x\">one<ssml:break/>two</ssml:speak>", "one two"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto doc = Ssml::read(c.markup, 110);
        EXPECT_TRUE(doc.wellFormed) << c.markup;
        EXPECT_EQ(words(doc), c.spoken) << c.markup;
    }
}

// One error anywhere turns the whole markup into plain text. Tags are still dropped and known
// entities still decoded, so "a &amp; b" reads "a & b", while a '<' or '&' that starts neither
// stays as it is.
TEST(Ssml, MalformedMarkupFallsBackToItsTextWithoutTags) {
    struct Case {
        std::string markup, spoken;
    };
    const std::vector<Case> cases{
        {"<speak>unclosed", "unclosed"},
        {"<speak>one</p>two</speak>", "one two"},
        {"<speak>AT&T rocks</speak>", "AT&T rocks"},
        {"<speak>a &amp; b <mark name='x'>c</speak>", "a & b c"},
        {"<speak attr=noquotes>x</speak>", "x"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"trailing <", "trailing <"},
    };
    for (const auto& c : cases) {
        const auto doc = Ssml::read(c.markup, 110);
        EXPECT_FALSE(doc.wellFormed) << c.markup;
        EXPECT_EQ(words(doc), c.spoken) << c.markup;
        // The fallback keeps no instructions: even the mark in the fourth case, a complete tag
        // before the error is found, leaves no anchor.
        EXPECT_TRUE(doc.anchors.empty() && doc.prosody.empty() && doc.spelled.empty()) << c.markup;
    }
}

TEST(Ssml, SpokenBytesMapBackIntoTheMarkup) {
    const std::string markup = "<speak>Fish &amp; <s>chips</s></speak>";
    const auto doc = Ssml::read(markup, 110);
    // Offsets in the spoken text go in, offsets in the markup come out: begin for a byte's first
    // source byte, end for the position past the last one. "chips" is found at 21 to 26 of the
    // markup.
    const auto at = doc.text.find("chips");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(markup.substr(doc.sources.begin(at), doc.sources.end(at + 5) - doc.sources.begin(at)), "chips");
    // One spoken byte can stand for several in the markup: this '&' covers the five bytes of
    // "&amp;", from 12 to 17.
    const auto amp = doc.text.find('&');
    EXPECT_EQ(markup.substr(doc.sources.begin(amp), doc.sources.end(amp + 1) - doc.sources.begin(amp)), "&amp;");
}

TEST(Ssml, BreaksAndMarksAreAnchoredWhereTheyStand) {
    const std::string markup =
        "<speak>a<break time=\"250ms\"/>b<break time=\"2s\"/>c<break strength=\"none\"/>d<break/>e"
        "<break time=\"5000s\"/><mark name=\"m&amp;1\"/>f</speak>";
    const auto doc = Ssml::read(markup, 110);
    ASSERT_EQ(doc.anchors.size(), 6u);
    // One pause in seconds per anchor, in the order of the markup. Strength "none" gives 0, a bare
    // break 0.4, and 5000 s is cut to longestBreak. The last entry is the mark, which shares the
    // list but has no pause.
    const std::vector<double> pauses{0.25, 2, 0, 0.4, Ssml::longestBreak, 0};
    for (std::size_t k = 0; k < pauses.size(); ++k) EXPECT_DOUBLE_EQ(doc.anchors[k].pause, pauses[k]) << k;
    EXPECT_TRUE(doc.anchors[5].mark);
    EXPECT_EQ(doc.anchors[5].name, "m&1");
    // An anchor has two positions: source points at the tag's '<' in the markup, at points into
    // the spoken text, here to the "f" that follows the mark.
    EXPECT_EQ(markup.substr(doc.anchors[5].source, 5), "<mark");
    EXPECT_EQ(doc.text.substr(doc.anchors[5].at, 1), "f");
    EXPECT_EQ(words(doc), "a b c d e f") << "a break parts the words on either side";
}

TEST(Ssml, ProsodyValuesAsTheSpeechServiceAndOthersSendThem) {
    struct Case {
        std::string attributes;
        double rate, pitch, volume;
    };
    // Values become factors. A sign makes a percentage relative, so "+50%" and "150%" both give
    // 1.5. The 110 passed to read is the pitch in Hz that "220Hz" and "+110Hz" are measured
    // against, both giving 2. Twelve semitones double the pitch, and -6.0206 dB is
    // 10^(-6.0206/20), about 0.5. Results outside the range are cut: 1000% to a rate of 4, +6 dB
    // to full volume.
    const std::vector<Case> cases{
        {"rate=\"fast\"", 1.5, 1, 1},
        {"rate=\"x-slow\"", 0.5, 1, 1},
        {"rate=\"150%\"", 1.5, 1, 1},
        {"rate=\"+50%\"", 1.5, 1, 1},
        {"rate=\"-50%\"", 0.5, 1, 1},
        {"rate=\"2\"", 2, 1, 1},
        {"rate=\"1000%\"", 4, 1, 1},
        {"pitch=\"+12st\"", 1, 2, 1},
        {"pitch=\"220Hz\"", 1, 2, 1},
        {"pitch=\"+110Hz\"", 1, 2, 1},
        {"pitch=\"-50%\"", 1, 0.5, 1},
        {"pitch=\"high\"", 1, 1.15, 1},
        {"volume=\"-6.0206dB\"", 1, 1, 0.5},
        {"volume=\"+6dB\"", 1, 1, 1},
        {"volume=\"50\"", 1, 1, 0.5},
        {"volume=\"silent\"", 1, 1, 0},
        {"volume=\"soft\" rate=\"slow\" pitch=\"low\"", 0.75, 0.85, 0.4},
        {"rate=\"banana\" pitch=\"\"", 1, 1, 1},
    };
    for (const auto& c : cases) {
        const auto doc = Ssml::read("<speak>a <prosody " + c.attributes + ">b c</prosody> d</speak>", 110);
        // An element that changes nothing leaves no range at all. That covers values the reader
        // cannot use, such as "banana", and "+6dB", which ends at full volume.
        if (c.rate == 1 && c.pitch == 1 && c.volume == 1) {
            EXPECT_TRUE(doc.prosody.empty()) << c.attributes;
            continue;
        }
        ASSERT_EQ(doc.prosody.size(), 1u) << c.attributes;
        const auto& p = doc.prosody.front();
        EXPECT_EQ(doc.text.substr(p.begin, p.end - p.begin), "b c") << c.attributes;
        EXPECT_NEAR(p.rate, c.rate, 1e-4) << c.attributes;
        EXPECT_NEAR(p.pitch, c.pitch, 1e-4) << c.attributes;
        EXPECT_NEAR(p.volume, c.volume, 1e-4) << c.attributes;
    }

    // The inner element splits the outer one into three ranges, for a, b and c. Over b the rate is
    // 2 * 0.5 = 1, but the range remains because the pitch is 2; over c the outer rate of 2
    // applies again.
    const auto nested = Ssml::read(
        "<speak><prosody rate=\"200%\">a <prosody rate=\"50%\" pitch=\"+12st\">b</prosody> c</prosody></speak>", 110);
    ASSERT_EQ(nested.prosody.size(), 3u);
    EXPECT_DOUBLE_EQ(nested.prosody[1].rate, 1.0) << "nested factors multiply";
    EXPECT_DOUBLE_EQ(nested.prosody[1].pitch, 2.0);
    EXPECT_DOUBLE_EQ(nested.prosody[2].rate, 2.0);
}

TEST(Ssml, SayAsCharactersSpellsLettersAndDigitsOneByOne) {
    const auto doc = Ssml::read("<speak>Call <say-as interpret-as=\"characters\">R2-d2!</say-as> now</speak>", 110);
    // The hyphen and the exclamation mark are not spoken; what remains is parted by blanks.
    EXPECT_EQ(words(doc), "Call R 2 d 2 now");
    ASSERT_EQ(doc.spelled.size(), 1u);
    // Wraps the spelled range, a pair of begin and end offsets into the text, in a document of its
    // own so that words() can be used on it.
    Ssml::Document spelled;
    spelled.text = doc.text.substr(doc.spelled[0].first, doc.spelled[0].second - doc.spelled[0].first);
    EXPECT_EQ(words(spelled), "R 2 d 2");
    // Other kinds of say-as, such as a date, mark nothing as spelled.
    EXPECT_TRUE(Ssml::read("<speak><say-as interpret-as=\"date\">12/03</say-as></speak>", 110).spelled.empty());
}

TEST(Ssml, ParagraphsAndSentencesBreakTheText) {
    // The reader adds the full stop after "One" and the blank line itself, as neither is in the
    // markup.
    const auto doc = Ssml::read("<speak><p><s>One</s><s>two</s></p><p>three</p></speak>", 110);
    EXPECT_NE(doc.text.find("One . "), std::string::npos) << "a sentence ends its clause";
    EXPECT_NE(doc.text.find("\n\n"), std::string::npos) << "a paragraph is an utterance of its own";
}

TEST(Ssml, NestedProsodyStaysWithinTheRangeOfOneElement) {
    // Each level applies its change to what the levels around it came to,
    // which stops at the end of the range of one element: 0.25 to 4 for
    // rate and pitch, 0 to 1 for volume.
    struct Case {
        std::string open;
        std::size_t depth;
        double rate, pitch, volume;
    };
    const std::vector<Case> cases{
        {"<prosody rate=\"x-slow\">", 20, 0.25, 1, 1},                // 0.5^20 without the bound: an hour for "Hi."
        {"<prosody rate=\"x-fast\">", 20, 4, 1, 1},                   // 2^20
        {"<prosody rate=\"x-slow\">", 2, 0.25, 1, 1},                 // 0.5^2 reaches the end exactly
        {"<prosody pitch=\"x-low\">", 20, 1, 0.25, 1},                // 0.7^20
        {"<prosody pitch=\"+100%\">", 20, 1, 4, 1},                   // 2^20
        {"<prosody pitch=\"x-high\">", 3, 1, 1.3 * 1.3 * 1.3, 1},     // within the range: the plain product
        {"<prosody volume=\"+6dB\" rate=\"slow\">", 20, 0.25, 1, 1},  // louder than full is full
        {"<prosody volume=\"50\">", 3, 1, 1, 0.125},                  // softer multiplies
        {"<prosody rate=\"x-slow\" pitch=\"x-high\">", 20, 0.25, 4, 1},
    };
    // In the row that mixes "+6dB" with "slow", the rate meets its bound at the fifth level, as
    // 0.75^5 is about 0.237, and stays at 0.25 for the other fifteen.
    for (const auto& c : cases) {
        const std::string markup = "<speak>" + nested(c.open, "</prosody>", c.depth, "Hi.") + "</speak>";
        const auto doc = Ssml::read(markup, 110);
        ASSERT_TRUE(doc.wellFormed) << c.open << c.depth;
        // Text stands only inside the innermost element, so however deep the nesting, one range
        // comes out with the combined factors.
        ASSERT_EQ(doc.prosody.size(), 1u) << c.open << c.depth;
        const auto& p = doc.prosody.front();
        EXPECT_NEAR(p.rate, c.rate, 1e-9) << c.open << c.depth;
        EXPECT_NEAR(p.pitch, c.pitch, 1e-9) << c.open << c.depth;
        EXPECT_NEAR(p.volume, c.volume, 1e-9) << c.open << c.depth;
    }

    // At the end of the range a change the other way applies to the bound,
    // as a slider at its stop moves back at once.
    const auto back = Ssml::read(
        "<speak>" + nested("<prosody rate=\"x-slow\">", "</prosody>", 10, "<prosody rate=\"x-fast\">Hi.</prosody>") +
            "</speak>",
        110);
    ASSERT_EQ(back.prosody.size(), 1u);
    // The ten slow levels stop at 0.25 and the fast one doubles that. Multiplying first and
    // cutting at the end would give 2 * 0.5^10 = 1/512, cut to 0.25.
    EXPECT_DOUBLE_EQ(back.prosody.front().rate, 0.5);
}

TEST(Ssml, MarkupNestedTooDeeplyReadsAsItsText) {
    struct Case {
        std::size_t depth;  // elements open around the text, <speak> included
        bool wellFormed;
    };
    // The first two cases pin the limit: deepestNesting elements are still markup, one more is
    // not. The third lies far beyond it, where a reader that recursed for each element could run
    // out of stack.
    const std::vector<Case> cases{{Ssml::deepestNesting, true}, {Ssml::deepestNesting + 1, false}, {100000, false}};
    for (const auto& c : cases) {
        const std::string markup = nested("<x>", "</x>", c.depth, "Hi <mark name=\"m\"/>there.");
        const auto doc = Ssml::read(markup, 110);
        EXPECT_EQ(doc.wellFormed, c.wellFormed) << c.depth;
        EXPECT_EQ(words(doc), "Hi there.") << c.depth;
        EXPECT_EQ(doc.anchors.size(), c.wellFormed ? 1u : 0u) << c.depth << ": deeper markup has no meaning";
    }
}

// No clock is read here. A reader that searched the rest of the markup again at each step would
// need on the order of 10^12 steps for a million "<a", and the test would seem to hang.
TEST(Ssml, ReadingTakesTimeInProportionToTheMarkup) {
    // Inputs that took seconds, each read a step at a time over what was
    // left of the markup (the 683 KB of nested sentences, a million "& ", a
    // million '<' with no '>', a million '&' with no ';'): what they read as
    // shows they were read through.
    struct Case {
        std::string markup;
        std::size_t words;
        std::string first;
    };
    const std::vector<Case> cases{
        {nested("<s>", "</s>", 100000, "Hi."), 1, "Hi."},
        {repeated("& ", 1000000), 1000000, "&"},
        {repeated("<a", 1000000), 1, "<a<a<a"},
        {repeated("a&#", 1000000), 1, "a&#a&#"},
    };
    for (const auto& c : cases) {
        const auto doc = Ssml::read(c.markup, 110);
        std::istringstream spoken(doc.text);
        // The braces make an end iterator, so the vector takes the words up to the end of the
        // text. The counts follow from the white space: "& " gives a word per piece, while "<a"
        // and "a&#" run together into a single one.
        std::vector<std::string> tokens{std::istream_iterator<std::string>(spoken), {}};
        ASSERT_EQ(tokens.size(), c.words) << c.markup.substr(0, 20);
        EXPECT_EQ(tokens.front().substr(0, c.first.size()), c.first) << c.markup.substr(0, 20);
    }
}

// The cases take different ways through the reader: markup that parses, markup read as text after
// an error, and nesting beyond the limit.
TEST(Ssml, ACancelEndsTheReadingWithNothing) {
    const std::vector<std::string> cases{
        "<speak>Hello <mark name=\"m\"/>there.</speak>",  // well formed
        "<speak>Hello there.",                            // read as text
        nested("<s>", "</s>", 100000, "Hi."),
    };
    for (const auto& markup : cases) {
        std::atomic<bool> cancel{false};
        // The same flag, not yet set, must leave the reading alone. This also shows that the
        // markup has text to give, so the empty result below comes from the cancel.
        EXPECT_FALSE(Ssml::read(markup, 110, &cancel).text.empty()) << markup.substr(0, 20);
        cancel = true;
        const auto doc = Ssml::read(markup, 110, &cancel);
        EXPECT_TRUE(doc.text.empty() && doc.anchors.empty()) << markup.substr(0, 20);
    }
}

}  // namespace
