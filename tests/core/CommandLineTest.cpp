// The command line: the modes of the first version pass over what they do
// not use; --say, --say-file and --voices read their arguments strictly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "WholeNumber.h"

using namespace vantrel;

namespace {

// The strings live only until the return, so whatever the returned CommandLine keeps of them must
// be its own copy: the tests read text, path and problem afterwards. The program name fills
// argv[0], so the first argument of a case is argv[1].
CommandLine parse(const std::vector<std::string>& args) {
    std::vector<std::string> owned{"vantrel"};
    owned.insert(owned.end(), args.begin(), args.end());
    // The pointers are taken only once owned has its final size; adding a string later could move
    // the others and leave argv dangling. Unlike the list main receives, this one has no null
    // pointer at its end, so the count alone bounds it.
    std::vector<char*> argv;
    for (std::string& arg : owned) argv.push_back(arg.data());
    return CommandLine::parse(int(argv.size()), argv.data());
}

using Mode = CommandLine::Mode;

TEST(CommandLine, WholeNumbersAreASignAndDigits) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Both ends of the range belong to it: 100 and -100 are read, 101 and -101 are not. One sign
    // at most, no spaces, no fraction, exponent or hex prefix. The twenty nines do not fit a
    // 64-bit integer either, so an overflow has to come out as a refusal and not as a wrapped
    // number.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"+5", 5},
        {"-100", -100},
        {"100", 100},
        {"-0", 0},
        {"007", 7},
        {"+-5", std::nullopt},
        {"-+5", std::nullopt},
        {"--5", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1.5", std::nullopt},
        {"1e2", std::nullopt},
        {"0x10", std::nullopt},
        {"101", std::nullopt},
        {"-101", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"\xd9\xa3", std::nullopt},
    };
    // Comparing optionals keeps a refused text apart from a zero. The quotes in the failure
    // message make a leading or trailing space visible.
    for (const Case& c : cases) EXPECT_EQ(wholeNumber(c.text, -100, 100), c.value) << '"' << c.text << '"';
}

TEST(CommandLine, TheNewModesRefuseWhatTheyDoNotUnderstand) {
    // The range is part of both messages about a number, the one for a bad value ("takes") and the
    // one for a missing value ("needs").
    const std::string number = "a whole number from -100 to 100";
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // The messages are compared whole, so a change of wording has to be made here too. An empty
    // value differs by option: "--volume=" is a bad number, while "--out=" counts as no path at
    // all. In a clash the mode given first is named first. "--voice --say" has no mode left,
    // because --say was taken as the voice's name. A line break in a value is shown as \x0A, which
    // keeps the message on one line.
    const std::vector<Case> cases{
        {{"--say", "Hi.", "--rat", "50"}, "unknown option: --rat"},
        {{"--say", "Hi.", "--bogus"}, "unknown option: --bogus"},
        {{"--voices", "--bogus=1"}, "unknown option: --bogus"},
        {{"--say", "Hi.", "-r"}, "unknown option: -r"},
        {{"--say", "Hi.", "there"}, "unexpected argument: there"},
        {{"--say-file", "a", "-"}, "unexpected argument: -"},
        {{"--say", "hi", "--say-file", "f"}, "--say and --say-file cannot be combined"},
        {{"--say-file", "f", "--say", "hi"}, "--say-file and --say cannot be combined"},
        {{"--voices", "--say", "hi"}, "--voices and --say cannot be combined"},
        {{"--say", "hi", "--rate", "+-5"}, "--rate takes " + number + ", not \"+-5\""},
        {{"--say", "hi", "--rate", "10", "--rate", "200"}, "--rate takes " + number + ", not \"200\""},
        {{"--say", "hi", "--pitch=1.5"}, "--pitch takes " + number + ", not \"1.5\""},
        {{"--say", "hi", "--volume="}, "--volume takes " + number + ", not \"\""},
        {{"--say", "hi", "--rate"}, "--rate needs " + number},
        {{"--say"}, "--say needs a text"},
        {{"--say-file"}, "--say-file needs a path, or - for standard input"},
        {{"--say", "hi", "--out"}, "--out needs a path, or - for standard output"},
        {{"--say", "hi", "--out="}, "--out needs a path, or - for standard output"},
        {{"--say", "hi", "--voice"}, "--voice needs a voice name"},
        {{"--say", "hi", "--raw"}, "--raw needs --out: the sound server takes no raw samples from here"},
        {{"--say", "hi", "--raw=yes", "--out", "-"}, "--raw takes no value"},
        {{"--voices=all"}, "--voices takes no value"},
        {{"--say", "hi", "--reading", "fast"}, "--reading takes plain or full, not \"fast\""},
        {{"--say", "hi", "--reading"}, "--reading needs plain or full"},
        {{"--voices", "--rate", "5"}, "--rate does not apply to --voices"},
        {{"--say", "hi", "--preset", "choir"}, "--preset does not apply to --say, --say-file or --voices"},
        {{"--say", "hi", "--phonemes"}, "--phonemes does not apply to --say, --say-file or --voices"},
        {{"--say", "hi", "--render", "x"}, "--render does not apply to --say, --say-file or --voices"},
        {{"--voice", "--say"}, "no mode: --say, --say-file or --voices"},
        {{"--say", "hi", "--rate", "1\n2"}, "--rate takes " + number + ", not \"1\\x0A2\""},
    };
    // Each failure prints the joined arguments, since the cases share one expectation and the line
    // number would not tell them apart.
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        EXPECT_EQ(parse(c.args).problem, c.problem) << shown;
    }
}

TEST(CommandLine, TheNewModesTakeEveryValueBothWaysAndTheLastOneWins) {
    // The same settings are written once with "=" and once as separate arguments, and both must
    // give the same result. "-20" after --pitch and "-" after --out are values there, although
    // they begin like options.
    const CommandLine joined = parse({"--say=Hello", "--out=-", "--voice=choir", "--rate=+50", "--pitch=-20",
                                      "--volume=0", "--reading=plain", "--exact", "--ssml", "--lines", "--raw"});
    const CommandLine apart =
        parse({"--say", "Hello", "--out", "-", "--voice", "choir", "--rate", "+50", "--pitch", "-20", "--volume", "0",
               "--reading", "plain", "--exact", "--ssml", "--lines", "--raw"});
    for (const CommandLine& c : {joined, apart}) {
        EXPECT_EQ(c.problem, "");
        EXPECT_EQ(c.mode, Mode::say);
        EXPECT_EQ(c.text, "Hello");
        EXPECT_EQ(c.speech.out, "-");
        // Voices are a list even when one is given; the other settings hold a single value.
        EXPECT_EQ(c.speech.voices, std::vector<std::string>{"choir"});
        EXPECT_EQ(c.speech.prosody.rate, 50);
        EXPECT_EQ(c.speech.prosody.pitch, -20);
        EXPECT_EQ(c.speech.reading, SpeakOptions::Reading::plain);
        EXPECT_EQ(c.speech.rendering, SpeakOptions::Rendering::exact);
        EXPECT_TRUE(c.speech.ssml && c.speech.lines && c.speech.raw);
    }

    // Later values replace earlier ones, also across the two spellings ("--out a", then "--out=b")
    // and between the opposites --exact and --live. Only the voices add up, in the order given.
    const CommandLine repeated = parse({"--say", "one", "--rate", "10", "--say", "two", "--rate", "20", "--voice",
                                        "sprite", "--voice", "choir", "--exact", "--live", "--out", "a", "--out=b"});
    EXPECT_EQ(repeated.problem, "");
    EXPECT_EQ(repeated.text, "two");
    EXPECT_EQ(repeated.speech.prosody.rate, 20);
    EXPECT_EQ(repeated.speech.voices, (std::vector<std::string>{"sprite", "choir"})) << "each one is checked";
    EXPECT_EQ(repeated.speech.rendering, SpeakOptions::Rendering::live);
    EXPECT_EQ(repeated.speech.out, "b");

    const CommandLine defaults = parse({"--say-file", "-"});
    EXPECT_EQ(defaults.mode, Mode::sayFile);
    EXPECT_EQ(defaults.path, "-");
    // The rendering is an optional: left unset, it stays distinct from a choice of exact or live
    // made on the command line.
    EXPECT_FALSE(defaults.speech.rendering) << "chosen by where the audio goes";
    EXPECT_EQ(defaults.speech.reading, SpeakOptions::Reading::full);

    // A value is the argument after its option, whatever it looks like.
    EXPECT_EQ(parse({"--say", "--rate"}).text, "--rate");
    // An argument taken as a value is not split at its "=", so the path stays whole.
    EXPECT_EQ(parse({"--say-file", "--x=y"}).path, "--x=y");
    // Help and version win, as in GNU tools, unless a problem comes first.
    EXPECT_EQ(parse({"--say", "hi", "--help", "--bogus"}).mode, Mode::help);
    EXPECT_EQ(parse({"--voices", "--version"}).mode, Mode::version);
    // The same two options in the other order: here the unknown option is met before --help, so
    // the problem stands.
    EXPECT_EQ(parse({"--say", "hi", "--bogus", "--help"}).problem, "unknown option: --bogus");
}

TEST(CommandLine, TheFirstModesKeepTheirDispatchAndPassOverTheRest) {
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        std::string text, path;
    };
    // A first mode wins over --say wherever it stands, but only with all its arguments: a trailing
    // --phonemes without a text leaves --render in charge, and with "b" after it takes over.
    // --render takes the next two arguments as they are, so "--say" can be its path. Of two
    // --phonemes the first counts, the reverse of the rule for repeated options in the new modes.
    // With no mode at all the window opens.
    const std::vector<Case> cases{
        {{"--phonemes", "hi", "--bogus", "--rate", "+-5"}, Mode::phonemes, "hi", ""},
        {{"--render", "hi", "a.wav", "--phonemes"}, Mode::render, "hi", "a.wav"},
        {{"--render", "hi", "a.wav", "--phonemes", "b"}, Mode::phonemes, "b", ""},
        {{"--say", "hi", "--render", "x", "y"}, Mode::render, "x", "y"},
        {{"--say", "--phonemes", "x"}, Mode::phonemes, "x", ""},
        {{"--snapshot", "s.png", "--say", "hi", "--bogus"}, Mode::snapshot, "", "s.png"},
        {{"--render", "hi", "--say", "x"}, Mode::render, "hi", "--say"},
        {{"--phonemes", "a", "--phonemes", "b"}, Mode::phonemes, "a", ""},
        {{"--help", "--bogus"}, Mode::help, "", ""},
        {{"--bogus"}, Mode::window, "", ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        const CommandLine command = parse(c.args);
        // No case here may report a problem, not even those with --bogus or the rate "+-5", which
        // the new modes refuse.
        EXPECT_EQ(command.problem, "") << shown;
        EXPECT_EQ(command.mode, c.mode) << shown;
        EXPECT_EQ(command.text, c.text) << shown;
        EXPECT_EQ(command.path, c.path) << shown;
    }
}

}  // namespace
