#pragma once
// The fourteen voice parameters as a value, their JSON form and equality.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "VoiceParameters.h"

struct SynthParams {
    static constexpr double defaultOf(Param p) { return VoiceParameters::defaultOf(p); }

    double pitch = defaultOf(Param::pitch);
    double speed = defaultOf(Param::speed);
    double glide = defaultOf(Param::glide);
    double vibDepth = defaultOf(Param::vibDepth);
    double vibRate = defaultOf(Param::vibRate);
    double character = defaultOf(Param::character);
    double drive = defaultOf(Param::drive);
    double breath = defaultOf(Param::breath);
    double ringMod = defaultOf(Param::ringMod);
    double ringHz = defaultOf(Param::ringHz);
    double flange = defaultOf(Param::flange);
    double flat = defaultOf(Param::flat);
    std::string harmony{VoiceParameters::defaultHarmony};
    double sibilance = defaultOf(Param::sibilance);

    // The field of a numeric parameter.
    double& operator[](Param p);
    double operator[](Param p) const { return const_cast<SynthParams&>(*this)[p]; }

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
