#include "VoiceCatalog.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Presets.h"
#include "Unicode.h"

namespace {

// The reader of the preferences store, a small Qt module of its own: beside
// the program in the build tree, in <libdir>/vantrel once installed (found
// from the executable in <prefix>/bin, or from the library in <libdir>).
constexpr const char* readerModule = "libvantrel_settings.so";
constexpr const char* readerSymbol = "vantrel_settings_saved_voices";
using ReaderFunction = char* (*)();

std::filesystem::path whereThisCodeIs() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&VoiceCatalog::readSavedVoices), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const auto path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path(info.dli_fname).parent_path() : path.parent_path();
}

std::string upper(std::string_view name) { return Unicode::toUpper(name); }

}  // namespace

VoiceCatalog::VoiceCatalog() : VoiceCatalog(&VoiceCatalog::readSavedVoices) {}

VoiceCatalog::VoiceCatalog(SavedVoicesReader reader) : m_reader(std::move(reader)) {
    for (const Preset& preset : Presets::stock()) m_voices.push_back({preset.name, preset.params, false});
}

std::optional<PresetMap> VoiceCatalog::readSavedVoices() {
    const auto dir = whereThisCodeIs();
    if (dir.empty()) return std::nullopt;
    for (const auto& candidate : {dir / readerModule, dir / "vantrel" / readerModule,
                                  dir.parent_path() / VANTREL_MODULE_DIR / readerModule}) {
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) continue;
        // Kept loaded: Qt does not expect to be unloaded.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) continue;
        const auto read = reinterpret_cast<ReaderFunction>(::dlsym(handle, readerSymbol));
        if (!read) continue;
        const std::unique_ptr<char, decltype(&std::free)> json(read(), &std::free);
        if (!json) return std::nullopt;
        return decodePresetMap(json.get());
    }
    return std::nullopt;
}

void VoiceCatalog::loadSaved() {
    if (m_loaded) return;
    m_loaded = true;
    const auto saved = m_reader ? m_reader() : std::nullopt;
    if (!saved) return;
    for (const auto& [name, params] : *saved) {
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
    for (const Voice& voice : voices())
        if (voice.saved && upper(voice.name) == wanted) return voice.params;
    return std::nullopt;
}
