#pragma once
// The user's preferences: one JSON object in
// $XDG_CONFIG_HOME/vantrel/preferences.json (~/.config without it) with the
// last text ("lastText"), the last voice ("lastParams") and the saved voices
// ("customPresets", from name to voice). The window writes it; the command
// line, the C library and the speech service module read the saved voices.
//
// Reading takes no lock: the file is only ever replaced whole, so a reader
// sees the old file or the new one. Every change reads the file again and
// writes it back under a lock beside it, so processes sharing the store never
// drop each other's changes. A change touches its own entries only (a saved
// voice only its own name): every other key stays as it was, even one this
// version cannot read. An entry that cannot be read counts as absent.
//
// A file that cannot be read as a JSON object is never written over: reading
// says why, and the next change keeps it beside the new one (as
// preferences.json.damaged, or .damaged-2 and on when that is taken).
// A new file is readable by its owner only; an existing one keeps its mode.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "SynthParams.h"

namespace vantrel {

class PreferencesStore {
public:
    // The entries' keys, as every version has named them.
    static constexpr const char* textKey = "lastText";
    static constexpr const char* paramsKey = "lastParams";
    static constexpr const char* customKey = "customPresets";

    struct Entries {
        std::optional<std::string> text;
        std::optional<SynthParams> params;
        PresetMap customPresets;
        friend bool operator==(const Entries&, const Entries&) = default;
    };

    // The entries read or written, and what went wrong on the way as a
    // sentence naming the file (empty when nothing did). A failed write
    // gives the entries it meant to write.
    struct Result {
        Entries entries;
        std::string problem;
    };

    // The store in the user's configuration folder; empty when neither
    // XDG_CONFIG_HOME nor HOME says where that is.
    static std::filesystem::path userFile();

    explicit PreferencesStore(std::filesystem::path file = userFile());
    const std::filesystem::path& file() const { return m_file; }

    // No file yet reads as no entries, without a problem.
    Result read() const;
    Result setTextAndParams(const std::string& text, const SynthParams& params);
    // Saves params under name, or with none deletes name.
    Result changeCustomPreset(const std::string& name, const std::optional<SynthParams>& params);
    // Writes entries as the store's first content when it has no file yet;
    // the store as it is otherwise.
    Result adopt(const Entries& entries);

private:
    // Applies change to the file's object under the lock and writes it back;
    // a change that returns false writes nothing.
    Result update(const std::function<bool(nlohmann::json&)>& change);

    std::filesystem::path m_file;
};

}  // namespace vantrel
