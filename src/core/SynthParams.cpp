/*
 * Turns voice parameters, and named maps of them, into JSON text and back. Both directions walk
 * one field table through forEachField: to_json writes what it visits, paramsFromJson looks each
 * key up. Text goes through parse, which turns the library's exceptions into an error string and
 * an empty result, and from there to the same object decoder that a map uses for its members.
 */
#include "SynthParams.h"

#include <nlohmann/json.hpp>

#include "VoiceParameters.h"

namespace vantrel {

using nlohmann::json;

namespace {

// Visits every field with its JSON key, in the table's order, so encoding
// and decoding share one list and decoding reports the first bad key in that
// order. Stops at the first visit that returns false.
template <class Params, class Visit>
bool forEachField(Params& p, Visit&& visit) {
    for (const ParamInfo& info : VoiceParameters::table) {
        // A table entry without a member pointer stands for harmony, the one string; the others
        // point at a double. The visitor must therefore accept both types.
        const bool ok = info.field ? visit(info.key, p.*info.field) : visit(info.key, p.harmony);
        if (!ok) return false;
    }
    return true;
}

// The second argument only selects the overload by the field's type. An integer such as 110 passes
// for a double; true or "110" does not.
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
    forEachField(p, [&j](std::string_view key, const auto& value) {
        j[std::string(key)] = value;
        return true;
    });
}

std::optional<SynthParams> paramsFromJson(const json& j, std::string* error) {
    if (!j.is_object()) {
        setError(error, "expected a JSON object for a voice");
        return std::nullopt;
    }
    // Starts from the defaults, so a key that is skipped below leaves its field at the default.
    SynthParams p;
    const bool ok = forEachField(p, [&](std::string_view key, auto& field) {
        const auto it = j.find(key);
        if (it == j.end() || it->is_null()) return true;
        if (!fits(*it, field)) {
            setError(error, "wrong type for \"" + std::string(key) + "\": expected " + typeName(field));
            return false;
        }
        // The type was checked above, so this conversion does not throw.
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
        // One bad voice fails the whole map, and its name is put before the member's own message.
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

}  // namespace vantrel
