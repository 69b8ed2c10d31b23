#include "MessageText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <functional>

#include "KeyNames.h"
#include "SymbolNames.h"

namespace Speechd {

namespace {

void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
}

std::string utf8(UChar32 c) {
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    UBool error = false;
    U8_APPEND(bytes, length, U8_MAX_LENGTH, c, error);
    return error ? std::string("\uFFFD") : std::string(bytes, std::size_t(length));
}

// The code point at text[at], moving at past it; invalid bytes read as U+FFFD.
UChar32 nextCodePoint(std::string_view text, std::size_t& at) {
    std::int32_t i = std::int32_t(at);
    UChar32 c = 0;
    U8_NEXT(text.data(), i, std::int32_t(text.size()), c);
    at = std::size_t(i);
    return c < 0 ? 0xFFFD : c;
}

// The character an entity or character reference at text[at] ('&') stands
// for, moving at past it; nothing (at unchanged) when it is none of them.
std::optional<UChar32> entityAt(std::string_view text, std::size_t& at) {
    // The ';' is looked for no further than the longest reference reaches,
    // so that a text of many '&' is read in linear time.
    constexpr std::size_t longest = 12;
    const std::size_t semicolon = text.substr(0, at + longest).find(';', at);
    if (semicolon == std::string_view::npos) return std::nullopt;
    const std::string_view name = text.substr(at + 1, semicolon - at - 1);
    static constexpr std::pair<std::string_view, UChar32> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    std::optional<UChar32> c;
    for (const auto& [entity, value] : named)
        if (name == entity) c = value;
    if (!c && name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t value = 0;
        for (const char d : digits) {
            const int v = d >= '0' && d <= '9'          ? d - '0'
                          : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                          : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                        : -1;
            if (v < 0 || value > 0x10FFFF) return std::nullopt;
            value = value * (hex ? 16 : 10) + std::uint32_t(v);
        }
        if (digits.empty() || value > 0x10FFFF || U_IS_SURROGATE(value) || value == 0) return std::nullopt;
        c = UChar32(value);
    }
    if (c) at = semicolon + 1;
    return c;
}

// Where the tag (or comment) starting at text[at] ('<') ends, one past its '>';
// npos when it never closes. lastCommentEnd is where the text's last "-->"
// stands. A '<' cannot stand inside a tag, not even in quotes: the search
// ends there, so that each byte is looked at by one search at most.
std::size_t tagEnd(std::string_view text, std::size_t at, std::size_t lastCommentEnd) {
    if (text.substr(at).starts_with("<!--")) {
        if (lastCommentEnd == std::string_view::npos || lastCommentEnd < at + 4) return std::string_view::npos;
        return text.find("-->", at + 4) + 3;
    }
    char quote = 0;
    for (std::size_t k = at + 1; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '<') return std::string_view::npos;
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return k + 1;
        }
    }
    return std::string_view::npos;
}

// A character of the text between the tags, with the characters around it
// (0 at a tag or the end) and whether a space, a tag or the end follows it.
struct Around {
    UChar32 previous = 0, next = 0;
    bool beforeBreak = false;
};
using CharacterRule = std::function<void(std::string& out, UChar32 c, const Around& around)>;

// The character of the text at markup[at], an entity or character reference
// resolved, moving at past it.
UChar32 characterAt(std::string_view markup, std::size_t& at) {
    if (markup[at] != '&') return nextCodePoint(markup, at);
    std::size_t after = at;
    const auto entity = entityAt(markup, after);
    at = entity ? after : at + 1;
    return entity ? *entity : '&';
}

// Copies the markup, tags as they are, each character of its text through
// rule; a run of characters that rule would copy unchanged (asIs) is copied
// at once.
std::string mapText(std::string_view markup, const CharacterRule& rule, bool (*asIs)(char32_t) = nullptr) {
    std::string out;
    out.reserve(markup.size() * 2);
    const std::size_t lastCommentEnd = markup.rfind("-->");
    std::size_t at = 0;
    UChar32 previous = 0;
    while (at < markup.size()) {
        if (markup[at] == '<') {
            const std::size_t end = tagEnd(markup, at, lastCommentEnd);
            if (end != std::string_view::npos) {
                out.append(markup.substr(at, end - at));
                at = end;
                previous = 0;
                continue;
            }
        }
        if (asIs && asIs(std::uint8_t(markup[at]))) {
            const std::size_t from = at;
            while (at < markup.size() && asIs(std::uint8_t(markup[at]))) ++at;
            out.append(markup.substr(from, at - from));
            previous = std::uint8_t(markup[at - 1]);
            continue;
        }
        const UChar32 c = characterAt(markup, at);
        Around around{previous, 0, false};
        around.beforeBreak = at == markup.size() || markup[at] == '<' || u_isspace(UChar32(std::uint8_t(markup[at])));
        if (at < markup.size() && markup[at] != '<') {
            std::size_t peek = at;
            around.next = characterAt(markup, peek);
        }
        rule(out, c, around);
        previous = c;
    }
    return out;
}

void appendLetter(std::string& out, UChar32 c, CapitalLetters capitals) {
    const bool capital = u_isupper(c) && capitals != CapitalLetters::none;
    if (capital && capitals == CapitalLetters::spell) out += "capital ";
    if (capital && capitals == CapitalLetters::icon) out += "<prosody pitch=\"x-high\">";
    out += "<say-as interpret-as=\"characters\">";
    appendEscaped(out, utf8(c));
    out += "</say-as>";
    if (capital && capitals == CapitalLetters::icon) out += "</prosody>";
}

// One character read on its own.
void appendCharacter(std::string& out, UChar32 c, CapitalLetters capitals) {
    if (c == ' ') {
        out += "space";
    } else if (c == '\t') {
        out += "tab";
    } else if (c == '\n' || c == '\r') {
        out += "new line";
    } else if (u_isdigit(c)) {
        out += utf8(c);
    } else if (const SymbolName* symbol = findSymbol(char32_t(c))) {
        out += symbol->name;
    } else {
        appendLetter(out, c, capitals);
    }
}

std::string wrapped(std::string_view inner) {
    std::string out = "<speak>";
    out += inner;
    out += "</speak>";
    return out;
}

bool isPictograph(UChar32 c) {
    return c >= 0x80 && (u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC) || c == 0x200D || c == 0xFE0F ||
                         (c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F3FB && c <= 0x1F3FF));
}

// The signs the engine reads as part of a number ("$5", "-5", "50%", "20°C",
// "1/2", "10:45", "3.5"): left to it, not named, where they touch a digit.
// A full stop, comma or colon only between two digits, where it ends nothing.
bool readWithNumber(UChar32 c, const Around& around) {
    static constexpr std::u32string_view between = U".,:";
    static constexpr std::u32string_view touching =
        U"-+#~$%/\u00A3\u20AC\u00A5\u00B0\u00A2\u00D7\u00B1\u2212\u2030\u20B9";
    const bool before = u_isdigit(around.next), after = u_isdigit(around.previous);
    if (between.find(char32_t(c)) != std::u32string_view::npos) return before && after;
    return touching.find(char32_t(c)) != std::u32string_view::npos && (before || after);
}

std::string textMarkup(std::string_view body, const SpeechSettings& settings) {
    if (settings.spelling) {
        return mapText(body, [&](std::string& out, UChar32 c, const Around&) {
            if (u_isspace(c)) {
                out += ' ';
                return;
            }
            appendCharacter(out, c, settings.capitals);
            out += ' ';
        });
    }
    return mapText(
        body,
        [&](std::string& out, UChar32 c, const Around& around) {
            const std::string character = utf8(c);
            // Pictographs are read by their names, except where punctuation is not read at all.
            if (settings.punctuation == Punctuation::none && isPictograph(c)) return;
            const SymbolName* symbol = findSymbol(char32_t(c));
            if (!symbol || symbol->mode > settings.punctuation || readWithNumber(c, around)) {
                appendEscaped(out, character);
                return;
            }
            out += ' ';
            out += symbol->name;
            out += ' ';
            if (symbol->shapesSpeech && around.beforeBreak) out += character;
        },
        neverASymbol);
}

std::string characterMarkup(std::string_view body, CapitalLetters capitals) {
    // The server sends the space character as its name.
    if (body == "space") body = " ";
    std::string out;
    for (std::size_t at = 0; at < body.size();) {
        if (!out.empty()) out += ' ';
        appendCharacter(out, nextCodePoint(body, at), capitals);
    }
    return wrapped(out);
}

// One part of a key name: a modifier or the key.
void appendKeyPart(std::string& out, std::string_view part, CapitalLetters capitals) {
    std::size_t at = 0;
    const UChar32 first = part.empty() ? 0 : nextCodePoint(part, at);
    if (!part.empty() && at == part.size()) {
        appendCharacter(out, first, capitals);
        return;
    }
    if (const auto words = keyWords(part)) {
        out += *words;
        return;
    }
    if (part.starts_with("kp-") && part.size() > 3) {
        out += "keypad ";
        appendKeyPart(out, part.substr(3), capitals);
        return;
    }
    // Function keys: the letter F, then the number.
    if (part.size() > 1 && (part[0] == 'f' || part[0] == 'F') &&
        part.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        out += "<say-as interpret-as=\"characters\">F</say-as> ";
        out += part.substr(1);
        return;
    }
    std::string words(part);
    for (char& c : words)
        if (c == '-') c = ' ';
    appendEscaped(out, words);
}

std::string keyMarkup(std::string_view body, CapitalLetters capitals) {
    std::string out;
    // Prefixes are parted by underscores; a key named by the underscore itself
    // is sent as "underscore", so every underscore is a separator.
    std::size_t from = 0;
    while (from <= body.size()) {
        std::size_t to = body.find('_', from);
        if (to == std::string_view::npos) to = body.size();
        if (to > from) {
            if (!out.empty()) out += ' ';
            appendKeyPart(out, body.substr(from, to - from), capitals);
        }
        from = to + 1;
    }
    return wrapped(out);
}

std::string iconMarkup(std::string_view body) {
    std::string words(body);
    for (char& c : words)
        if (c == '-' || c == '_') c = ' ';
    std::string out;
    appendEscaped(out, words);
    return wrapped(out);
}

}  // namespace

std::string engineMarkup(MessageKind kind, std::string_view body, const SpeechSettings& settings) {
    switch (kind) {
    case MessageKind::text:
        return textMarkup(body, settings);
    case MessageKind::character:
        return characterMarkup(body, settings.capitals);
    case MessageKind::key:
        return keyMarkup(body, settings.capitals);
    case MessageKind::soundIcon:
        return iconMarkup(body);
    }
    return {};
}

}  // namespace Speechd
