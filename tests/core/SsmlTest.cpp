// The speech markup reader: what is spoken, where it came from, and what
// the tags ask for.
#include <gtest/gtest.h>

#include <regex>

#include "Ssml.h"

namespace {

// The spoken text with runs of white space as one blank, trimmed.
std::string words(const Ssml::Document& doc) {
    return std::regex_replace(std::regex_replace(doc.text, std::regex("\\s+"), " "), std::regex("^ | $"), "");
}

TEST(Ssml, TagsAreNeverSpokenAndUnknownElementsSpeakTheirText) {
    struct Case {
        std::string markup, spoken;
    };
    const std::vector<Case> cases{
        {"<speak>Hello world</speak>", "Hello world"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE speak>\n<speak version=\"1.1\" xmlns=\"http://www.w3.org/2001/10/synthesis\">"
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
        EXPECT_TRUE(doc.anchors.empty() && doc.prosody.empty() && doc.spelled.empty()) << c.markup;
    }
}

TEST(Ssml, SpokenBytesMapBackIntoTheMarkup) {
    const std::string markup = "<speak>Fish &amp; <s>chips</s></speak>";
    const auto doc = Ssml::read(markup, 110);
    const auto at = doc.text.find("chips");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(markup.substr(doc.sources.begin(at), doc.sources.end(at + 5) - doc.sources.begin(at)), "chips");
    const auto amp = doc.text.find('&');
    EXPECT_EQ(markup.substr(doc.sources.begin(amp), doc.sources.end(amp + 1) - doc.sources.begin(amp)), "&amp;");
}

TEST(Ssml, BreaksAndMarksAreAnchoredWhereTheyStand) {
    const std::string markup =
        "<speak>a<break time=\"250ms\"/>b<break time=\"2s\"/>c<break strength=\"none\"/>d<break/>e"
        "<break time=\"5000s\"/><mark name=\"m&amp;1\"/>f</speak>";
    const auto doc = Ssml::read(markup, 110);
    ASSERT_EQ(doc.anchors.size(), 6u);
    const std::vector<double> pauses{0.25, 2, 0, 0.4, Ssml::longestBreak, 0};
    for (std::size_t k = 0; k < pauses.size(); ++k) EXPECT_DOUBLE_EQ(doc.anchors[k].pause, pauses[k]) << k;
    EXPECT_TRUE(doc.anchors[5].mark);
    EXPECT_EQ(doc.anchors[5].name, "m&1");
    EXPECT_EQ(markup.substr(doc.anchors[5].source, 5), "<mark");
    EXPECT_EQ(doc.text.substr(doc.anchors[5].at, 1), "f");
    EXPECT_EQ(words(doc), "a b c d e f") << "a break parts the words on either side";
}

TEST(Ssml, ProsodyValuesAsTheSpeechServiceAndOthersSendThem) {
    struct Case {
        std::string attributes;
        double rate, pitch, volume;
    };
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

    const auto nested = Ssml::read(
        "<speak><prosody rate=\"200%\">a <prosody rate=\"50%\" pitch=\"+12st\">b</prosody> c</prosody></speak>", 110);
    ASSERT_EQ(nested.prosody.size(), 3u);
    EXPECT_DOUBLE_EQ(nested.prosody[1].rate, 1.0) << "nested factors multiply";
    EXPECT_DOUBLE_EQ(nested.prosody[1].pitch, 2.0);
    EXPECT_DOUBLE_EQ(nested.prosody[2].rate, 2.0);
}

TEST(Ssml, SayAsCharactersSpellsLettersAndDigitsOneByOne) {
    const auto doc = Ssml::read("<speak>Call <say-as interpret-as=\"characters\">R2-d2!</say-as> now</speak>", 110);
    EXPECT_EQ(words(doc), "Call R 2 d 2 now");
    ASSERT_EQ(doc.spelled.size(), 1u);
    EXPECT_EQ(words(Ssml::Document{doc.text.substr(doc.spelled[0].first,
                                                   doc.spelled[0].second - doc.spelled[0].first)}),
              "R 2 d 2");
    EXPECT_TRUE(Ssml::read("<speak><say-as interpret-as=\"date\">12/03</say-as></speak>", 110).spelled.empty());
}

TEST(Ssml, ParagraphsAndSentencesBreakTheText) {
    const auto doc = Ssml::read("<speak><p><s>One</s><s>two</s></p><p>three</p></speak>", 110);
    EXPECT_NE(doc.text.find("One . "), std::string::npos) << "a sentence ends its clause";
    EXPECT_NE(doc.text.find("\n\n"), std::string::npos) << "a paragraph is an utterance of its own";
}

}  // namespace
