#pragma once
// The voices a caller can choose by name: the twelve stock voices in table
// order, then the user's saved voices from the window's preferences store.
// Names match in any case, as with --preset. The saved voices are read once,
// and only when something other than a stock voice is asked for: reading
// them loads the store's reader (Qt), which a stock voice never needs.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SynthParams.h"

class VoiceCatalog {
public:
    struct Voice {
        std::string name;
        SynthParams params;
        bool saved = false;
    };

    // The user's saved voices as the store holds them, or nothing when there
    // are none or the store cannot be read.
    using SavedVoicesReader = std::function<std::optional<PresetMap>()>;

    // Reads the saved voices through the store's reader module.
    VoiceCatalog();
    explicit VoiceCatalog(SavedVoicesReader reader);

    // Stock voices, then saved ones; a saved voice named like a stock voice
    // is left out, as its name would choose the stock one.
    const std::vector<Voice>& voices();
    std::optional<SynthParams> find(std::string_view name);

    // The saved voices through the reader module beside this program or library.
    static std::optional<PresetMap> readSavedVoices();

private:
    void loadSaved();

    SavedVoicesReader m_reader;
    std::vector<Voice> m_voices;
    bool m_loaded = false;
};
