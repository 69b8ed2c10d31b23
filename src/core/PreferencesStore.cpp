/*
 * Loads the preferences file into a JSON object, picks the known entries out of it, and writes
 * changes back. read() stops after the first two steps. The three changing methods each hand a
 * small function to update(), which runs it on a freshly read object while holding the lock and
 * then replaces the file through OutputFile. Since the change is made to the whole object and not
 * to Entries, keys unknown here survive the rewrite. Failures travel back as text in Result, not
 * as exceptions for a malformed file.
 */
#include "PreferencesStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "OutputFile.h"
#include "RetryingIo.h"

namespace vantrel {

using nlohmann::json;

namespace {

constexpr const char* textKey = PreferencesStore::textKey;
constexpr const char* paramsKey = PreferencesStore::paramsKey;
constexpr const char* customKey = PreferencesStore::customKey;

// The file's bytes, or the errno value that stopped the reading; a missing
// file reads as empty.
int readAll(const std::filesystem::path& path, std::string& bytes) {
    bytes.clear();
    // O_NOCTTY keeps a path that names a terminal from becoming the controlling terminal of the
    // process.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    char buffer[1 << 16];
    int err = 0;
    for (;;) {
        const ssize_t n = RetryingIo::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            // errno is saved here because the close() below may change it.
            err = n < 0 ? errno : 0;
            break;
        }
        bytes.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return err;
}

// The file's object: none with the reason when it has none.
std::optional<json> readObject(const std::filesystem::path& path, std::string& problem) {
    std::string bytes;
    if (const int err = readAll(path, bytes)) {
        problem = "cannot read " + path.string() + ": " + std::strerror(err);
        return std::nullopt;
    }
    // An empty file would fail to parse, so it is taken as a store without entries; a missing file
    // arrives here the same way.
    if (bytes.empty()) return json::object();
    try {
        json object = json::parse(bytes);
        if (object.is_object()) return object;
        problem = path.string() + " is not a preferences file: it holds no JSON object";
    } catch (const json::exception& e) {
        problem = path.string() + " is not a preferences file: " + e.what();
    }
    return std::nullopt;
}

// Checks the type of each entry by itself, so one bad entry does not hide the others. With a
// number under textKey, text stays unset while params and the custom presets are still read.
PreferencesStore::Entries entriesOf(const json& object) {
    PreferencesStore::Entries entries;
    if (const auto text = object.find(textKey); text != object.end() && text->is_string())
        entries.text = text->get<std::string>();
    if (const auto params = object.find(paramsKey); params != object.end()) entries.params = paramsFromJson(*params);
    if (const auto custom = object.find(customKey); custom != object.end() && custom->is_object()) {
        for (const auto& [name, value] : custom->items())
            if (auto voice = paramsFromJson(value)) entries.customPresets.emplace(name, std::move(*voice));
    }
    return entries;
}

// An exclusive lock on a file beside the store, held while it lives. The
// kernel lets go of it when its holder ends, even killed, so the wait is at
// most another process's read-modify-write; a change made without it could
// drop another's, so it is waited for.
class StoreLock {
public:
    explicit StoreLock(const std::filesystem::path& store) {
        // The lock has a file of its own because a commit renames a new file over the store: a
        // lock on the store would stay with the replaced file, and the next process would lock the
        // new one at the same time.
        const std::string name = store.string() + ".lock";
        m_fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) return;
        // A signal can interrupt the wait, which is then taken up again.
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~StoreLock() {
        // Closing the descriptor releases the lock. The lock file itself stays, since removing it
        // could leave two processes holding locks on different files of the same name.
        if (m_fd >= 0) ::close(m_fd);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int m_fd = -1;
};

// Renames a damaged store to the first free name of its kind; its new name,
// or empty with the reason in problem.
std::string keepAside(const std::filesystem::path& store, std::string& problem) {
    for (int n = 1;; ++n) {
        std::string aside = store.string() + ".damaged";
        if (n > 1) aside.append(1, '-').append(std::to_string(n));
        // RENAME_NOREPLACE tests for the name and renames in one step, so an earlier damaged copy
        // is never overwritten. EEXIST moves on to the next number; any other error ends the loop.
        if (::renameat2(AT_FDCWD, store.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno != EEXIST) {
            problem = "cannot keep the damaged " + store.string() + " aside: " + std::strerror(errno);
            return {};
        }
    }
}

}  // namespace

// A variable that is unset, empty or a relative path is passed over, so XDG_CONFIG_HOME=conf falls
// through to HOME.
std::filesystem::path PreferencesStore::userFile() {
    std::filesystem::path folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        folder = config;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        folder = std::filesystem::path(home) / ".config";
    else
        return {};
    return folder / "vantrel" / "preferences.json";
}

PreferencesStore::PreferencesStore(std::filesystem::path file) : m_file(std::move(file)) {}

PreferencesStore::Result PreferencesStore::read() const {
    if (m_file.empty()) return {{}, "no home folder to keep the preferences in"};
    Result result;
    if (const auto object = readObject(m_file, result.problem)) result.entries = entriesOf(*object);
    return result;
}

PreferencesStore::Result PreferencesStore::setTextAndParams(const std::string& text, const SynthParams& params) {
    return update([&](json& object) {
        object[textKey] = text;
        object[paramsKey] = params;
        return true;
    });
}

PreferencesStore::Result PreferencesStore::changeCustomPreset(const std::string& name,
                                                              const std::optional<SynthParams>& params) {
    return update([&](json& object) {
        // Indexing adds a null when the key is absent. That null, or any other value that is no
        // object, becomes an empty object first, because indexing it by name or erasing from it
        // could throw.
        json& custom = object[customKey];
        if (!custom.is_object()) custom = json::object();
        if (params)
            custom[name] = *params;
        else
            custom.erase(name);
        return true;
    });
}

PreferencesStore::Result PreferencesStore::adopt(const Entries& entries) {
    std::error_code ec;
    return update([&](json& object) {
        // Tested inside the change, and so under the lock, so that of two processes adopting at
        // once the second finds the file of the first. A damaged store has been moved aside by now
        // and counts as absent.
        if (std::filesystem::exists(m_file, ec)) return false;
        if (entries.text) object[textKey] = *entries.text;
        if (entries.params) object[paramsKey] = *entries.params;
        object[customKey] = json::object();
        for (const auto& [name, params] : entries.customPresets) object[customKey][name] = params;
        return true;
    });
}

// The order matters: the folder must exist before the lock file can be created in it, and the
// object is read only after locking so that it holds the latest changes of others. The change must
// not call another changing method of the same store, as the second lock would wait for the first
// for ever.
PreferencesStore::Result PreferencesStore::update(const std::function<bool(json&)>& change) {
    if (m_file.empty()) return {{}, "no home folder to keep the preferences in"};
    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    if (ec) return {{}, "cannot create " + m_file.parent_path().string() + ": " + ec.message()};

    // Held until the function returns, so it covers the commit as well as the reading.
    const StoreLock lock(m_file);
    Result result;
    std::string damage;
    auto object = readObject(m_file, damage);
    if (!object) {
        const std::string aside = keepAside(m_file, result.problem);
        // With the damaged file still in place, nothing is written.
        if (aside.empty()) return result;
        // The change still goes ahead, so a problem in the result does not by itself mean that the
        // write failed.
        result.problem = damage + "; it is kept as " + aside;
        object = json::object();
    }
    if (!change(*object)) return {entriesOf(*object), result.problem};
    // Taken before the text is encoded, so a name with bytes that are no UTF-8 appears here
    // unchanged, though the file gets U+FFFD in their place.
    result.entries = entriesOf(*object);

    // Names are any bytes the caller had; bytes that are no UTF-8 are
    // written as U+FFFD rather than refused.
    const std::string bytes = object->dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    OutputFile out(m_file.string(), 0600);
    if (!out.write(bytes.data(), bytes.size()) || !out.commit()) {
        if (!result.problem.empty()) result.problem += "; ";
        result.problem += "cannot write " + m_file.string() + ": " + out.errorText();
    }
    return result;
}

}  // namespace vantrel
