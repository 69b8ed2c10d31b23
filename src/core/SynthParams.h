#pragma once
// The fourteen voice parameters as a value with their defaults, their JSON
// form and equality. VoiceParameters describes each field.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vantrel {

struct SynthParams {
    double pitch = 110;
    double speed = 1.0;
    double glide = 0.05;
    double vibDepth = 0.02;
    double vibRate = 5.5;
    double character = 1.0;
    double drive = 1.5;
    double breath = 0;
    double ringMod = 0;
    double ringHz = 40;
    double flange = 0;
    double flat = 0;
    std::string harmony = "off";
    double sibilance = 0.5;

    // Field by field in declaration order; doubles compare numerically
    // (NaN never equal, 0 == -0).
    friend bool operator==(const SynthParams&, const SynthParams&) = default;
};

// All fourteen keys; a non-finite number is written as null, which reads back
// as that field's default.
void to_json(nlohmann::json& j, const SynthParams& p);

// Decoding: a missing or null key takes its default, a key of the wrong type
// fails the whole decode (error set, nothing returned), unknown keys are ignored.
std::optional<SynthParams> paramsFromJson(const nlohmann::json& j, std::string* error = nullptr);
std::optional<SynthParams> decodeParams(std::string_view jsonText, std::string* error = nullptr);
std::string encodeParams(const SynthParams& p);

// A named set of voices, as the custom presets are stored: one JSON object
// from name to parameter set.
using PresetMap = std::map<std::string, SynthParams>;
std::optional<PresetMap> decodePresetMap(std::string_view jsonText, std::string* error = nullptr);
std::string encodePresetMap(const PresetMap& presets);

}  // namespace vantrel
