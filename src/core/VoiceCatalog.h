#pragma once
// The voices a caller can choose by name: the twelve stock voices in table
// order, then the user's saved voices from the preferences store. Names
// match in any case, as with --preset. The saved voices are read once, and
// only when something other than a stock voice is asked for.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PreferencesStore.h"
#include "SynthParams.h"

namespace vantrel {

class VoiceCatalog {
public:
    struct Voice {
        std::string name;
        SynthParams params;
        bool saved = false;
    };

    // The store as it is read: its saved voices, and why none could be
    // read when that is so.
    using SavedVoicesReader = std::function<PreferencesStore::Result()>;

    // Reads the saved voices from the user's preferences store.
    VoiceCatalog();
    explicit VoiceCatalog(SavedVoicesReader reader);

    // Stock voices, then saved ones; a saved voice named like a stock voice
    // is left out, as its name would choose the stock one.
    const std::vector<Voice>& voices();
    std::optional<SynthParams> find(std::string_view name);
    // Why the saved voices could not be read, once they were looked for;
    // empty when they could.
    const std::string& problem() const { return m_problem; }

private:
    void loadSaved();

    SavedVoicesReader m_reader;
    std::vector<Voice> m_voices;
    std::string m_problem;
    bool m_loaded = false;
};

}  // namespace vantrel
