/*
 * Keeps one list of voices, stock ones from construction and saved ones appended by the first call
 * that needs them. A lookup tries the stock table before that list, so finding a stock voice never
 * runs the reader.
 */
#include "VoiceCatalog.h"

#include "Presets.h"
#include "Unicode.h"

namespace vantrel {

namespace {

std::string upper(std::string_view name) { return Unicode::toUpper(name); }

}  // namespace

VoiceCatalog::VoiceCatalog() : VoiceCatalog([] { return PreferencesStore().read(); }) {}

VoiceCatalog::VoiceCatalog(SavedVoicesReader reader) : m_reader(std::move(reader)) {
    for (const Preset& preset : Presets::stock()) m_voices.push_back({preset.name, preset.params, false});
}

void VoiceCatalog::loadSaved() {
    if (m_loaded) return;
    // Set before reading, so a read that reports a problem is not repeated by later calls.
    m_loaded = true;
    if (!m_reader) return;
    const PreferencesStore::Result saved = m_reader();
    m_problem = saved.problem;
    for (const auto& [name, params] : saved.entries.customPresets) {
        if (Presets::findStock(upper(name))) continue;
        m_voices.push_back({name, params, true});
    }
}

const std::vector<VoiceCatalog::Voice>& VoiceCatalog::voices() {
    loadSaved();
    return m_voices;
}

std::optional<SynthParams> VoiceCatalog::find(std::string_view name) {
    const std::string wanted = upper(name);
    if (const SynthParams* stock = Presets::findStock(wanted)) return *stock;
    // If saved names differ only in case, the first one listed wins.
    for (const Voice& voice : voices())
        if (voice.saved && upper(voice.name) == wanted) return voice.params;
    return std::nullopt;
}

}  // namespace vantrel
