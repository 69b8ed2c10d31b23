// The pure parts of the Speech Dispatcher module: the protocol reader, the
// 705 audio frame, the settings of a SET block, the voice types, and the
// markup a message becomes for the engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioFrame.h"
#include "MessageText.h"
#include "Presets.h"
#include "ProtocolReader.h"
#include "SpeechSettings.h"
#include "VoiceTypes.h"

using namespace vantrel;

using namespace Speechd;
using Command = Request::Command;
using Stage = Request::Stage;

namespace {

// Feeds the input in chunks of `piece` bytes and collects each request the reader gives back, in
// order. `piece` must not be zero, or the loop would never advance.
std::vector<Request> readAll(std::string_view input, std::size_t piece) {
    ProtocolReader reader;
    std::vector<Request> out;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        // `substr` clamps the last chunk to what is left. Draining after every feed matters
        // because one chunk can finish several requests, or none.
        reader.feed(input.substr(at, piece));
        while (auto request = reader.next()) out.push_back(std::move(*request));
    }
    return out;
}

// What the server sends for a message, a settings block and a few commands.
const std::string session =
    "INIT\n"
    "SET\nrate=20\npitch=-10\nlanguage=en-US\n.\n"
    "SPEAK\n<speak>One.<mark name=\"__spd_0\"/>\n..Two\n..\n...\n</speak>\n.\n"
    "CHAR\nspace\n.\n"
    "STOP\n"
    "LIST VOICES\n"
    "DEBUG ON /tmp/log \n"
    "bogus\n"
    "QUIT\n";

}  // namespace

// A command with a body yields two requests, one when it opens and one when its dot line arrives,
// so SET, SPEAK and CHAR count double: 1 + 2 + 2 + 2 + 5 single ones make 12.
TEST(ProtocolReader, ReadsASessionWhateverPiecesItArrivesIn) {
    // Single bytes split every line and every end marker; the full size hands over the whole
    // session in one feed, so the reader must queue many requests from it.
    for (std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(7), session.size()}) {
        SCOPED_TRACE(piece);
        const auto requests = readAll(session, piece);
        // An assertion that stops the test, since the checks below index up to 11.
        ASSERT_EQ(requests.size(), 12u);
        EXPECT_EQ(requests[0].command, Command::init);

        EXPECT_EQ(requests[1].command, Command::set);
        EXPECT_EQ(requests[1].stage, Stage::opened);
        EXPECT_EQ(requests[2].stage, Stage::complete);
        const std::vector<std::pair<std::string, std::string>> settings{
            {"rate", "20"}, {"pitch", "-10"}, {"language", "en-US"}};
        // Settings come as a list of pairs, so the order in which they arrived is part of what is
        // compared.
        EXPECT_EQ(requests[2].settings, settings);
        EXPECT_FALSE(requests[2].malformed);

        EXPECT_EQ(requests[3].command, Command::speak);
        EXPECT_EQ(requests[3].stage, Stage::opened);
        // Lines starting with a dot came with one more in front; the dot line ends.
        EXPECT_EQ(requests[4].text, "<speak>One.<mark name=\"__spd_0\"/>\n.Two\n.\n..\n</speak>");
        // The lines are `<speak>One...`, `.Two`, `.`, `..` and `</speak>`. They are joined by line
        // feeds with none after the last, and the ending dot line is not counted.
        EXPECT_EQ(requests[4].lines, 5u);

        EXPECT_EQ(requests[6].command, Command::character);
        EXPECT_EQ(requests[6].text, "space");
        EXPECT_EQ(requests[6].lines, 1u);
        EXPECT_EQ(requests[7].command, Command::stop);
        EXPECT_EQ(requests[8].command, Command::listVoices);
        EXPECT_EQ(requests[9].command, Command::debug);
        // A word the reader does not know still yields a request carrying its line, and reading
        // goes on: QUIT is recognised right after it.
        EXPECT_EQ(requests[10].command, Command::unknown);
        EXPECT_EQ(requests[10].line, "bogus");
        EXPECT_EQ(requests[11].command, Command::quit);
    }
}

TEST(ProtocolReader, HoldsBackWhatHasNotArrivedInFull) {
    ProtocolReader reader;
    reader.feed("SPE");
    EXPECT_FALSE(reader.next());
    reader.feed("AK\nHello\n");
    // The opening is reported as soon as the command line is complete, before the body has ended,
    // so a caller can answer it first.
    auto opened = reader.next();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->stage, Stage::opened);
    // "Hello" has arrived with its line feed, yet the body stays held back until the dot line.
    EXPECT_FALSE(reader.next());
    // A dot alone decides nothing: the next byte could be another dot, making it an escaped text
    // line. Only the line feed after it ends the body.
    reader.feed(".");
    EXPECT_FALSE(reader.next());
    reader.feed("\n");
    auto complete = reader.next();
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->text, "Hello");
}

// The three bad lines have no '=', an empty name, and nothing at all. Each flags the block as
// malformed without ending it, so the valid `pitch=3` after it is still kept.
TEST(ProtocolReader, MarksSettingsLinesThatAreNotNameValue) {
    for (const char* line : {"rate", "=5", ""}) {
        SCOPED_TRACE(line);
        const auto requests = readAll(std::string("SET\n") + line + "\npitch=3\n.\n", 64);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_TRUE(requests[1].malformed);
        ASSERT_EQ(requests[1].settings.size(), 1u);
        EXPECT_EQ(requests[1].settings[0].first, "pitch");
    }
    // A value may itself hold '='.
    const auto requests = readAll("SET\nsynthesis_voice=A=B\n.\n", 64);
    // The line is cut at its first '=', so everything behind that belongs to the value.
    EXPECT_EQ(requests[1].settings[0].second, "A=B");
}

TEST(AudioFrame, EscapesLineFeedsAndTheEscapeByte) {
    // 0x0A0A: both bytes LF; 0x7D7D: both bytes the escape; 0x0A7D, 0x7D0A mixed;
    // -1 is FF FF; 0x0102 stays.
    const std::int16_t samples[] = {0x0A0A, 0x7D7D, 0x7D0A, 0x0A7D, -1, 0x0102};
    std::string frame;
    appendAudioFrame(frame, samples, 44100);
    // `num_samples` counts samples before escaping, six here, not the bytes written. The NUL after
    // AUDIO is added as a char because a string literal would end at it.
    const std::string expected = std::string(
                                     "705-bits=16\n705-num_channels=1\n705-sample_rate=44100\n705-num_samples=6\n"
                                     "705-big_endian=0\n705-AUDIO") +
                                 '\0' + "\x7D\x2A\x7D\x2A" + "\x7D\x5D\x7D\x5D" + "\x7D\x2A\x7D\x5D" +
                                 "\x7D\x5D\x7D\x2A" + "\xFF\xFF" + "\x02\x01" + "\n705 AUDIO\n";
    EXPECT_EQ(frame, expected);
}

TEST(SpeechSettings, AcceptsWhatTheServerSendsAndRefusesOtherValues) {
    struct Case {
        const char* name;
        const char* value;
        SpeechSettings::Result result;
    };
    using R = SpeechSettings::Result;
    // `ignored` means a setting that has no effect but is no error. The value can still be
    // checked: `pitch_range` takes "0" as ignored and refuses "x". Voice types match in either
    // case, as MALE2 shows.
    const Case cases[] = {
        {"rate", "100", R::applied},
        {"rate", "-100", R::applied},
        {"rate", "101", R::invalid},
        {"rate", "fast", R::invalid},
        {"rate", "", R::invalid},
        {"rate", "5x", R::invalid},
        // whole numbers as the command line reads them: a sign, then digits
        {"rate", "+5", R::applied},
        {"rate", "-0", R::applied},
        {"rate", "+-5", R::invalid},
        {"rate", " 5", R::invalid},
        {"pitch", "-50", R::applied},
        {"volume", "100", R::applied},
        {"pitch_range", "0", R::ignored},
        {"pitch_range", "x", R::invalid},
        {"punctuation_mode", "most", R::applied},
        {"punctuation_mode", "loud", R::invalid},
        {"spelling_mode", "on", R::applied},
        {"spelling_mode", "yes", R::invalid},
        {"cap_let_recogn", "icon", R::applied},
        {"cap_let_recogn", "beep", R::invalid},
        {"voice", "child_female", R::applied},
        {"voice", "MALE2", R::applied},
        {"voice", "robot", R::invalid},
        {"synthesis_voice", "Deep Thought", R::applied},
        {"language", "de", R::ignored},
        {"some_future_setting", "1", R::ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        SpeechSettings settings;
        // No accepted rate in the table is 7, so finding it afterwards proves that a refused value
        // left the earlier one alone.
        settings.rate = 7;
        EXPECT_EQ(settings.apply(c.name, c.value), c.result);
        if (c.result == R::invalid && std::string_view(c.name) == "rate") {
            EXPECT_EQ(settings.rate, 7);
        }
    }

    // One object takes several calls here, so each setting must survive the ones applied after it.
    SpeechSettings settings;
    settings.apply("rate", "-42");
    settings.apply("punctuation_mode", "some");
    settings.apply("cap_let_recogn", "spell");
    settings.apply("synthesis_voice", "CHOIR");
    EXPECT_EQ(settings.rate, -42);
    EXPECT_EQ(settings.punctuation, Punctuation::some);
    EXPECT_EQ(settings.capitals, CapitalLetters::spell);
    EXPECT_EQ(settings.synthesisVoice, "CHOIR");
    // The word NULL clears the chosen voice instead of selecting one by that name.
    settings.apply("synthesis_voice", "NULL");
    EXPECT_FALSE(settings.synthesisVoice);
}

TEST(VoiceTypes, EveryStandardTypeSpeaksWithAStockVoice) {
    const char* types[] = {"male1", "male2", "male3", "female1", "female2", "female3", "child_male", "child_female"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        const auto voice = stockVoiceFor(type);
        // Guards the dereference below, as an unknown type gives an empty result.
        ASSERT_TRUE(voice);
        EXPECT_TRUE(Presets::findStock(std::string(*voice)));
    }
    EXPECT_EQ(stockVoiceFor("MALE1"), "CLASSIC");
    EXPECT_EQ(stockVoiceFor("Female1"), "SPRITE");
    EXPECT_FALSE(stockVoiceFor("male4"));
}

namespace {

const std::string letter_a = "<say-as interpret-as=\"characters\">a</say-as>";

// A message body and the markup it becomes.
struct Example {
    const char* body;
    const char* expected;
};

}  // namespace

TEST(MessageText, TextPassesUnchangedWithoutPunctuationOrSpelling) {
    // Entities resolved are written back escaped: "&amp;" stays "&amp;".
    const std::string body = "<speak>Hello, world!<mark name=\"__spd_0\"/> a &amp; b</speak>";
    // Default settings neither name punctuation nor spell, and the mark must come through intact
    // in its place.
    EXPECT_EQ(engineMarkup(MessageKind::text, body, {}), body);
}

TEST(MessageText, PunctuationModesReadTheirSymbolsByName) {
    const std::string body = "<speak>Mail me@home, (now) &amp; 50%!<mark name=\"__spd_0\"/></speak>";
    struct Case {
        Punctuation mode;
        const char* expected;
    };
    // Each mode names what the one before it does and more: `some` takes @ and &, `most` adds the
    // parentheses, `all` the comma and exclamation mark, which stay behind their names to keep the
    // pause. A name brings its own spaces, hence the doubled ones around "and". The percent sign
    // is left as it is in all three.
    const Case cases[] = {
        {Punctuation::some, "<speak>Mail me at home, (now)  and  50%!<mark name=\"__spd_0\"/></speak>"},
        {Punctuation::most,
         "<speak>Mail me at home,  left paren now right paren   and  50%!<mark name=\"__spd_0\"/></speak>"},
        {Punctuation::all,
         "<speak>Mail me at home comma ,  left paren now right paren   and  50% exclamation !"
         "<mark name=\"__spd_0\"/></speak>"},
    };
    for (const Case& c : cases) {
        SpeechSettings settings;
        settings.punctuation = c.mode;
        EXPECT_EQ(engineMarkup(MessageKind::text, body, settings), c.expected);
    }
}

TEST(MessageText, SentenceMarksKeepTheirPauseOnlyWhereTheyEndSomething) {
    SpeechSettings settings;
    settings.punctuation = Punctuation::all;
    // The dot between 3 and 1 belongs to the number and stays unnamed; the last one ends the
    // sentence, so it is named and also kept.
    EXPECT_EQ(engineMarkup(MessageKind::text, "<speak>Pi is 3.14.</speak>", settings),
              "<speak>Pi is 3.14 dot .</speak>");
}

TEST(MessageText, SignsOfNumbersAreLeftToTheEngine) {
    // The reading for listeners says "five dollars", "minus five", "ten to
    // twenty": named by the module, they would read "dollar five".
    SpeechSettings settings;
    settings.punctuation = Punctuation::most;
    EXPECT_EQ(engineMarkup(MessageKind::text, "<speak>$5, -5, 10-20, 20\u00B0C, 1/2, 10:45 and a-b</speak>", settings),
              "<speak>$5, -5, 10-20, 20\u00B0C, 1/2, 10:45 and a dash b</speak>");
}

TEST(MessageText, PictographsAreLeftOutWhenNoPunctuationIsRead) {
    const std::string body = "<speak>Done \U0001F600\u200D ok</speak>";
    SpeechSettings settings;
    // The joiner U+200D goes along with the pictograph, while the spaces on both sides remain,
    // leaving two.
    EXPECT_EQ(engineMarkup(MessageKind::text, body, settings), "<speak>Done  ok</speak>");
    settings.punctuation = Punctuation::some;
    EXPECT_EQ(engineMarkup(MessageKind::text, body, settings), body);
}

TEST(MessageText, MarkupThatNeverClosesIsReadInLinearTime) {
    // Each '<' without its '>', each "<!--" without its "-->" and each '&'
    // without its ';' was looked for to the end of the message: 200,000 of
    // them took seconds. What they read as shows they were read through.
    struct Case {
        std::string piece, read;
    };
    // Only the sign that opens the broken markup is named; the rest passes as text, including the
    // "!--" and the quote that never closes.
    const std::vector<Case> cases{
        {"<a", " less than a"},
        {"<!--a", " less than !--a"},
        {"&a", " and a"},
        {"<a \"", " less than a \""},
    };
    SpeechSettings settings;
    settings.punctuation = Punctuation::some;
    for (const Case& c : cases) {
        std::string body, expected;
        for (int k = 0; k < 200000; ++k) {
            body += c.piece;
            expected += c.read;
        }
        EXPECT_EQ(engineMarkup(MessageKind::text, body, settings), expected) << c.piece;
    }
}

TEST(MessageText, SpellingReadsEveryCharacterAndMarksCapitals) {
    // Spells the same body under each way of marking capitals, with punctuation left at its
    // default; the ampersand is named all the same.
    const auto spelled = [](CapitalLetters capitals) {
        SpeechSettings settings;
        settings.spelling = true;
        settings.capitals = capitals;
        return engineMarkup(MessageKind::text, "<speak>Hi 42&amp;<mark name=\"x\"/></speak>", settings);
    };
    const std::string h = "<say-as interpret-as=\"characters\">H</say-as>";
    const std::string i = "<say-as interpret-as=\"characters\">i</say-as>";
    // Letters are wrapped one by one, digits only set apart by spaces. The two marking modes put
    // the word "capital" before the H or raise its pitch, and leave the small i alone.
    EXPECT_EQ(spelled(CapitalLetters::none), "<speak>" + h + " " + i + "  4 2 and <mark name=\"x\"/></speak>");
    EXPECT_EQ(spelled(CapitalLetters::spell), "<speak>capital " + h + " " + i + "  4 2 and <mark name=\"x\"/></speak>");
    EXPECT_EQ(spelled(CapitalLetters::icon),
              "<speak><prosody pitch=\"x-high\">" + h + "</prosody> " + i + "  4 2 and <mark name=\"x\"/></speak>");
}

TEST(MessageText, CharactersAreNamedNotReadAsWords) {
    // The body is the bare character, not markup, so & and < arrive unescaped, and the result gets
    // its own speak element. The two bytes C3 A9 count as one letter.
    const Example cases[] = {
        {"a", "<speak><say-as interpret-as=\"characters\">a</say-as></speak>"},
        {"space", "<speak>space</speak>"},
        {"&", "<speak>and</speak>"},
        {"<", "<speak>less than</speak>"},
        {".", "<speak>dot</speak>"},
        {"7", "<speak>7</speak>"},
        {"\xC3\xA9", "<speak><say-as interpret-as=\"characters\">\xC3\xA9</say-as></speak>"},
        {"\xE2\x82\xAC", "<speak>euro</speak>"},
    };
    for (const Example& c : cases) EXPECT_EQ(engineMarkup(MessageKind::character, c.body, {}), c.expected) << c.body;

    SpeechSettings capitals;
    capitals.capitals = CapitalLetters::spell;
    EXPECT_EQ(engineMarkup(MessageKind::character, "A", capitals),
              "<speak>capital <say-as interpret-as=\"characters\">A</say-as></speak>");
    // A small letter gets no announcement even with the capitals setting on.
    EXPECT_EQ(engineMarkup(MessageKind::character, "a", capitals), "<speak>" + letter_a + "</speak>");
}

TEST(MessageText, KeysAreReadWithTheirModifiers) {
    // Underscores separate modifiers from the key, and `kp-` turns into "keypad". Names such as
    // "prior" and "f12" have their own readings; a body that is no known key is read as text,
    // escaped so that its '<' cannot open a tag.
    const Example cases[] = {
        {"shift_a", "<speak>shift <say-as interpret-as=\"characters\">a</say-as></speak>"},
        {"control_alt_delete", "<speak>control alt delete</speak>"},
        {"kp-enter", "<speak>keypad enter</speak>"},
        {"shift_kp-*", "<speak>shift keypad star</speak>"},
        {"f12", "<speak><say-as interpret-as=\"characters\">F</say-as> 12</speak>"},
        {"prior", "<speak>page up</speak>"},
        {"double-quote", "<speak>double quote</speak>"},
        {"scroll-lock", "<speak>scroll lock</speak>"},
        {"underscore", "<speak>underscore</speak>"},
        {"$", "<speak>dollar</speak>"},
        {"a<b", "<speak>a&lt;b</speak>"},
    };
    for (const Example& c : cases) EXPECT_EQ(engineMarkup(MessageKind::key, c.body, {}), c.expected) << c.body;
}

TEST(MessageText, SoundIconsSpeakTheirName) {
    // Hyphens and underscores both turn into spaces, so the name reads as separate words.
    EXPECT_EQ(engineMarkup(MessageKind::soundIcon, "message-new_mail", {}), "<speak>message new mail</speak>");
}
