#include "SynthParams.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Visits every field with its JSON key, in declaration order, so encoding and
// decoding share one list and decoding reports the first bad key in that order.
template <class Params, class Visit>
bool forEachField(Params& p, Visit&& visit) {
    return visit("pitch", p.pitch) && visit("speed", p.speed) && visit("glide", p.glide) &&
           visit("vibDepth", p.vibDepth) && visit("vibRate", p.vibRate) &&
           visit("character", p.character) && visit("drive", p.drive) && visit("breath", p.breath) &&
           visit("ringMod", p.ringMod) && visit("ringHz", p.ringHz) && visit("flange", p.flange) &&
           visit("flat", p.flat) && visit("harmony", p.harmony) && visit("sibilance", p.sibilance);
}

bool fits(const json& value, double&) { return value.is_number(); }
bool fits(const json& value, std::string&) { return value.is_string(); }
const char* typeName(double) { return "a number"; }
const char* typeName(const std::string&) { return "a string"; }

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::optional<json> parse(std::string_view text, std::string* error) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        setError(error, e.what());
        return std::nullopt;
    }
}

}  // namespace

void to_json(json& j, const SynthParams& p) {
    j = json::object();
    forEachField(p, [&j](const char* key, const auto& value) {
        j[key] = value;
        return true;
    });
}

std::optional<SynthParams> paramsFromJson(const json& j, std::string* error) {
    if (!j.is_object()) {
        setError(error, "expected a JSON object for a voice");
        return std::nullopt;
    }
    SynthParams p;
    const bool ok = forEachField(p, [&](const char* key, auto& field) {
        const auto it = j.find(key);
        if (it == j.end() || it->is_null()) return true;
        if (!fits(*it, field)) {
            setError(error, std::string("wrong type for \"") + key + "\": expected " + typeName(field));
            return false;
        }
        it->get_to(field);
        return true;
    });
    if (!ok) return std::nullopt;
    return p;
}

std::optional<SynthParams> decodeParams(std::string_view jsonText, std::string* error) {
    const auto j = parse(jsonText, error);
    if (!j) return std::nullopt;
    return paramsFromJson(*j, error);
}

std::string encodeParams(const SynthParams& p) { return json(p).dump(); }

std::optional<PresetMap> decodePresetMap(std::string_view jsonText, std::string* error) {
    const auto j = parse(jsonText, error);
    if (!j) return std::nullopt;
    if (!j->is_object()) {
        setError(error, "expected a JSON object of voices");
        return std::nullopt;
    }
    PresetMap presets;
    for (const auto& [name, value] : j->items()) {
        std::string memberError;
        auto params = paramsFromJson(value, &memberError);
        if (!params) {
            setError(error, "voice \"" + name + "\": " + memberError);
            return std::nullopt;
        }
        presets.emplace(name, std::move(*params));
    }
    return presets;
}

std::string encodePresetMap(const PresetMap& presets) {
    json j = json::object();
    for (const auto& [name, params] : presets) j[name] = params;
    return j.dump();
}
