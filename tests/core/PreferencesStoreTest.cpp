// The preferences store against real files: what another reader finds in
// the file, damaged files, and writers in several processes at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "PreferencesStore.h"

using namespace vantrel;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Binary mode and istreambuf_iterator hand over the raw bytes, white space and zero bytes
// included, which the comparison with 4096 bytes of garbage needs. A path that cannot be opened
// gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the content is in the file before
// the caller's next line reads it. An existing file is replaced. The parent folder must exist,
// since a failed open is not reported.
void writeFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// The k-th voice a writer saves.
std::string voiceName(int writer, int k) {
    // voiceName(2, 7) gives "W2-7". Without the dash, writer 1 with voice 11 and writer 11 with
    // voice 1 would share a name.
    std::string name = "W";
    name += std::to_string(writer);
    name += '-';
    name += std::to_string(k);
    return name;
}

// Fields other than the pitch keep their defaults, so two such voices compare equal exactly when
// their pitches do.
SynthParams voiceWithPitch(double pitch) {
    SynthParams p;
    p.pitch = pitch;
    return p;
}

// Gives each test a path to a store that does not exist yet. Tests that need a file or its folder
// in place create them first; the others leave that to the store's first write.
class PreferencesStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        // A folder left behind by a process that had the same id is removed before use.
        dir = fs::temp_directory_path() / ("vantrel-store-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        file = dir / "vantrel" / "preferences.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The order of a directory_iterator is unspecified, so the names are sorted before a test
    // compares them with a fixed list. The store's folder must exist, or the iterator throws.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    // The root of what a test writes. The file below has to stay inside it, since TearDown removes
    // this folder and nothing else.
    fs::path dir;
    fs::path file;
};

TEST_F(PreferencesStoreTest, EntriesRoundTripThroughAFileOtherProgramsCanRead) {
    SynthParams edited;
    edited.speed = 1.5;
    edited.harmony = "minor";
    PreferencesStore writer(file);
    // A missing file is the normal state before the first save: it reads as default entries, and
    // no problem is reported.
    EXPECT_EQ(writer.read().entries, PreferencesStore::Entries{}) << "no file: no entries";
    EXPECT_EQ(writer.read().problem, "");
    EXPECT_EQ(writer.setTextAndParams("Grüße,\n\"world\"", edited).problem, "");
    EXPECT_EQ(writer.changeCustomPreset("ROBOT", voiceWithPitch(200)).problem, "");
    EXPECT_EQ(writer.changeCustomPreset("ÉCHO", voiceWithPitch(90)).problem, "");
    // An empty optional deletes the voice of that name. The result carries the entries as they
    // stand after the change, so only ÉCHO is left.
    const auto afterDelete = writer.changeCustomPreset("ROBOT", std::nullopt);
    EXPECT_EQ(afterDelete.entries.customPresets, (PresetMap{{"ÉCHO", voiceWithPitch(90)}}));

    const PreferencesStore::Entries expected{"Grüße,\n\"world\"", edited, {{"ÉCHO", voiceWithPitch(90)}}};
    // A second store object has to get the entries from the disk, so the writer's own memory
    // cannot make this pass.
    EXPECT_EQ(PreferencesStore(file).read().entries, expected);

    // The file as any JSON reader sees it: the three entries, voices as objects.
    const json stored = json::parse(readFile(file));
    EXPECT_EQ(stored["lastText"], "Grüße,\n\"world\"");
    EXPECT_EQ(stored["lastParams"]["speed"], 1.5);
    EXPECT_EQ(stored["lastParams"]["harmony"], "minor");
    EXPECT_EQ(stored["customPresets"].size(), 1u);
    EXPECT_EQ(stored["customPresets"]["ÉCHO"]["pitch"], 90);

    // The keyword struct is needed because stat also names the function. The mask 0777 below drops
    // the file type bits and leaves the permissions.
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a new store is its owner's alone";
    // 0640 differs from the mode of a new store, so a save that put a fresh file in place without
    // carrying the mode over would show up in the next check.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    writer.setTextAndParams("again", edited);
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "an existing store keeps its mode";
    // The store and its lock are the whole content of the folder: a temporary file left over from
    // one of the saves would appear here.
    EXPECT_EQ(names(), (std::vector<std::string>{"preferences.json", "preferences.json.lock"}));
}

TEST_F(PreferencesStoreTest, AChangeKeepsWhatItDoesNotTouch) {
    fs::create_directories(file.parent_path());
    // One file holds each kind of entry a save could lose: a text that is a number, a key the
    // store does not know, a voice with an unusable pitch and a valid voice beside it.
    writeFile(file, R"({"lastText": 5, "futureKey": [1, 2],
        "customPresets": {"BAD": {"pitch": "high"}, "GOOD": {"pitch": 70}}})");
    PreferencesStore store(file);
    const auto read = store.read();
    EXPECT_EQ(read.problem, "");
    EXPECT_FALSE(read.entries.text) << "an entry of the wrong kind counts as absent";
    EXPECT_EQ(read.entries.customPresets, (PresetMap{{"GOOD", voiceWithPitch(70)}}));

    // The change concerns one voice, yet the file is checked as JSON afterwards: the entries that
    // reading left out must still be in it with their old values, next to GOOD and NEW.
    store.changeCustomPreset("NEW", voiceWithPitch(300));
    const json stored = json::parse(readFile(file));
    EXPECT_EQ(stored["futureKey"], json::parse("[1, 2]"));
    EXPECT_EQ(stored["lastText"], 5);
    EXPECT_EQ(stored["customPresets"]["BAD"], json::parse(R"({"pitch": "high"})"));
    EXPECT_EQ(stored["customPresets"]["GOOD"]["pitch"], 70);
    EXPECT_EQ(stored["customPresets"]["NEW"]["pitch"], 300);
}

// A file that is not a store: reading says so and changes nothing; the next
// change keeps it, byte for byte, beside the new store.
TEST_F(PreferencesStoreTest, ADamagedFileIsReportedAndNeverLost) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: a folder where the file should be
        const char* says;
    };
    std::string garbage(4096, '\0');
    // Gives 13 for k = 0 and 252 for k = 1 (7932 % 256). As 7919 is odd, 256 steps in a row
    // produce each byte value once, zero bytes included, and the content is the same in each run.
    for (std::size_t k = 0; k < garbage.size(); ++k) garbage[k] = char((k * 7919 + 13) % 256);
    const Case cases[] = {
        {"binary garbage", garbage, "is not a preferences file"},
        {"cut off", R"({"lastText": "Hello", "customPresets": {"A": {"pit)", "is not a preferences file"},
        {"an array", R"([{"lastText": "Hello"}])", "holds no JSON object"},
        {"unreadable", "", "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(file.parent_path());
        // A folder in the file's place cannot be read as a file, whatever rights the test runs
        // with. Taking away read permission would not stop a test run as root.
        if (c.bytes.empty())
            fs::create_directory(file);
        else
            writeFile(file, c.bytes);
        PreferencesStore store(file);

        const auto read = store.read();
        EXPECT_EQ(read.entries, PreferencesStore::Entries{});
        EXPECT_NE(read.problem.find(file.string()), std::string::npos) << read.problem;
        EXPECT_NE(read.problem.find(c.says), std::string::npos) << read.problem;
        if (!c.bytes.empty()) {
            EXPECT_EQ(readFile(file), c.bytes) << "reading changes nothing";
        }

        // The first change sets the damaged file, or the folder, aside under the store's name plus
        // ".damaged" and says so in its problem. The new store then holds just this voice and
        // reads without a problem.
        const auto changed = store.changeCustomPreset("NEW", voiceWithPitch(300));
        const fs::path aside = file.string() + ".damaged";
        EXPECT_NE(changed.problem.find("kept as " + aside.string()), std::string::npos) << changed.problem;
        if (c.bytes.empty()) {
            EXPECT_TRUE(fs::is_directory(aside));
        } else {
            EXPECT_EQ(readFile(aside), c.bytes);
        }
        const auto reread = PreferencesStore(file).read();
        EXPECT_EQ(reread.problem, "");
        EXPECT_EQ(reread.entries.customPresets, (PresetMap{{"NEW", voiceWithPitch(300)}}));

        // A second damaged file does not take the place of the first.
        writeFile(file, "{");
        // The += appends to the name without a separator, where /= would add a folder level. The
        // result ends in "preferences.json.damaged-2", as ".damaged" is already taken by the first
        // file.
        fs::path second = aside;
        second += "-2";
        EXPECT_NE(store.setTextAndParams("x", {}).problem.find("kept as " + second.string()), std::string::npos);
        EXPECT_EQ(readFile(second), "{");
    }
}

TEST_F(PreferencesStoreTest, AdoptWritesTheFirstContentOnly) {
    PreferencesStore store(file);
    const PreferencesStore::Entries earlier{"from before", voiceWithPitch(80), {{"OLD", voiceWithPitch(60)}}};
    EXPECT_EQ(store.adopt(earlier).entries, earlier);
    EXPECT_EQ(PreferencesStore(file).read().entries, earlier);
    // Makes the store differ from the earlier entries. If the second adopt wrote anything, OLD
    // would come back and both checks below would fail.
    store.changeCustomPreset("OLD", std::nullopt);
    const PreferencesStore::Entries now{"from before", voiceWithPitch(80), {}};
    EXPECT_EQ(store.adopt(earlier).entries, now) << "a store with a file adopts nothing";
    EXPECT_EQ(PreferencesStore(file).read().entries, now);
}

TEST_F(PreferencesStoreTest, TheUsersFileFollowsTheConfigurationFolder) {
    struct Case {
        const char* config;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // A configuration folder counts only when it is an absolute path: unset, empty and relative
    // values fall back to .config under HOME. With neither variable set the result is an empty
    // path, and a store with an empty path reports a problem when read.
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/vantrel/preferences.json"},
        {nullptr, "/home/u", "/home/u/.config/vantrel/preferences.json"},
        {"", "/home/u", "/home/u/.config/vantrel/preferences.json"},
        {"relative", "/home/u", "/home/u/.config/vantrel/preferences.json"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        c.config ? ::setenv("XDG_CONFIG_HOME", c.config, 1) : ::unsetenv("XDG_CONFIG_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(PreferencesStore::userFile(), fs::path(c.expected));
    }
    EXPECT_NE(PreferencesStore("").read().problem, "");
}

// Writers in separate processes, each changing its own voices and the last
// text: every read in between finds a whole store, and no change is lost.
TEST_F(PreferencesStoreTest, WritersInSeveralProcessesNeverTearTheFile) {
    constexpr int writers = 3;
    // Three writers with 40 voices each leave 120 voices under distinct names, so one lost update
    // is enough to make the final count wrong.
    constexpr int changes = 40;
    // Texts long enough that one is written in many pieces.
    auto textOf = [](int writer) { return std::string(std::size_t(300000), char('a' + writer)); };
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child tells its result by exit status, since a failed expectation recorded here
        // would not reach the parent. It leaves through _exit: returning would run TearDown and
        // delete the folder the other processes still use.
        if (pid == 0) {
            PreferencesStore store(file);
            bool ok = true;
            for (int k = 0; k < changes; ++k) {
                // The &= runs both calls in each round and remembers a failure, where && would
                // skip the second call after one.
                ok &= store.changeCustomPreset(voiceName(w, k), voiceWithPitch(100 + k)).problem.empty();
                ok &= store.setTextAndParams(textOf(w), voiceWithPitch(w)).problem.empty();
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    PreferencesStore reader(file);
    // -1 marks a child that has not been collected yet. Once its status is stored, waitpid is not
    // called for it again, as a second call would fail.
    std::vector<int> statuses(children.size(), -1);
    for (int reads = 0;; ++reads) {
        const auto read = reader.read();
        ASSERT_EQ(read.problem, "") << "after " << reads << " reads";
        // The text is absent until one of the children has saved its first one.
        if (read.entries.text) {
            ASSERT_EQ(read.entries.text->size(), textOf(0).size());
            // The first letter tells which writer the text came from: 'b' - 'a' is 1, so it must
            // equal textOf(1) throughout. A file mixed from two writers would hold a second
            // letter. The size check before it ensures that front() has a character to read.
            ASSERT_EQ(*read.entries.text, textOf(int(read.entries.text->front() - 'a')));
        }
        bool running = false;
        for (std::size_t c = 0; c < children.size(); ++c)
            if (statuses[c] == -1 && ::waitpid(children[c], &statuses[c], WNOHANG) == 0) {
                // With WNOHANG, waitpid returns 0 and no status while the child runs, so the slot
                // goes back to -1 and is asked again after the next read.
                statuses[c] = -1;
                running = true;
            }
        if (!running) break;
    }
    // A child killed by a signal fails WIFEXITED, so a crash counts as a failure just like a save
    // that reported a problem.
    for (const int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const auto final = reader.read();
    EXPECT_EQ(final.problem, "");
    EXPECT_EQ(final.entries.customPresets.size(), std::size_t(writers * changes));
    for (int w = 0; w < writers; ++w)
        for (int k = 0; k < changes; ++k) EXPECT_EQ(final.entries.customPresets.at(voiceName(w, k)).pitch, 100 + k);
}

}  // namespace
