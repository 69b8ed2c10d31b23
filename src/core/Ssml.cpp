#include "Ssml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "Unicode.h"

namespace vantrel {

namespace Ssml {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The local part of a qualified name: "ssml:break" is "break".
std::string_view localName(std::string_view name) {
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<double> number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool signedValue(std::string_view text) { return !text.empty() && (text.front() == '+' || text.front() == '-'); }

struct Named {
    std::string_view name;
    double value;
};

template <std::size_t n>
std::optional<double> named(const Named (&table)[n], std::string_view value) {
    for (const Named& entry : table)
        if (entry.name == value) return entry.value;
    return std::nullopt;
}

// Pace factor of a prosody rate: a name, a percentage of the current pace, a
// signed change in percent or a plain multiplier.
std::optional<double> rateFactor(std::string_view value) {
    static constexpr Named names[] = {{"x-slow", 0.5}, {"slow", 0.75}, {"medium", 1},
                                      {"default", 1},  {"fast", 1.5},  {"x-fast", 2}};
    if (const auto n = named(names, value)) return n;
    if (endsWith(value, "%")) {
        const auto p = number(value.substr(0, value.size() - 1));
        if (!p) return std::nullopt;
        return signedValue(value) ? 1 + *p / 100 : *p / 100;
    }
    const auto x = number(value);
    if (!x) return std::nullopt;
    return signedValue(value) ? 1 + *x / 100 : *x;
}

// Factor on the fundamental: a name, a change in percent or semitones, or a
// frequency in Hz, absolute or as a change.
std::optional<double> pitchFactor(std::string_view value, double basePitch) {
    static constexpr Named names[] = {{"x-low", 0.7}, {"low", 0.85},  {"medium", 1},
                                      {"default", 1}, {"high", 1.15}, {"x-high", 1.3}};
    if (const auto n = named(names, value)) return n;
    if (endsWith(value, "%")) {
        const auto p = number(value.substr(0, value.size() - 1));
        if (!p) return std::nullopt;
        return signedValue(value) ? 1 + *p / 100 : *p / 100;
    }
    if (endsWith(value, "st")) {
        const auto st = number(value.substr(0, value.size() - 2));
        if (!st) return std::nullopt;
        return std::exp2(*st / 12);
    }
    if (endsWith(value, "Hz")) {
        const auto hz = number(value.substr(0, value.size() - 2));
        if (!hz || basePitch <= 0) return std::nullopt;
        return signedValue(value) ? (basePitch + *hz) / basePitch : *hz / basePitch;
    }
    const auto x = number(value);
    if (!x) return std::nullopt;
    return 1 + *x / 100;
}

// Level factor: a name, a change in dB, a level from 0 to 100, or a signed change.
std::optional<double> volumeFactor(std::string_view value) {
    static constexpr Named names[] = {{"silent", 0}, {"x-soft", 0.2}, {"soft", 0.4}, {"medium", 0.6},
                                      {"loud", 0.8}, {"x-loud", 1},   {"default", 1}};
    if (const auto n = named(names, value)) return n;
    if (endsWith(value, "dB")) {
        const auto db = number(value.substr(0, value.size() - 2));
        if (!db) return std::nullopt;
        return std::pow(10.0, *db / 20);
    }
    const bool percent = endsWith(value, "%");
    const auto x = number(percent ? value.substr(0, value.size() - 1) : value);
    if (!x) return std::nullopt;
    return signedValue(value) ? 1 + *x / 100 : *x / 100;
}

// Seconds of a break: its time ("250ms", "1.5s") or else its strength.
double breakSeconds(std::string_view time, std::string_view strength) {
    if (!time.empty()) {
        const bool ms = endsWith(time, "ms");
        const bool s = !ms && endsWith(time, "s");
        const auto x = number(time.substr(0, time.size() - (ms ? 2 : s ? 1 : 0)));
        if (x && *x >= 0) return std::min(longestBreak, ms || !s ? *x / 1000 : *x);
    }
    static constexpr Named strengths[] = {{"none", 0},     {"x-weak", 0.1}, {"weak", 0.2},
                                          {"medium", 0.4}, {"strong", 0.7}, {"x-strong", 1.2}};
    return named(strengths, strength).value_or(0.4);
}

struct Attribute {
    std::string name, value;
};

struct Tag {
    enum class Kind { start, end, empty } kind = Kind::start;
    std::string_view name;
    std::vector<Attribute> attributes;

    std::string_view attribute(std::string_view key) const {
        for (const auto& a : attributes)
            if (localName(a.name) == key) return a.value;
        return {};
    }
};

// The character an entity or character reference at text[at] ('&') stands
// for, and the bytes it takes.
std::optional<std::pair<std::string, std::size_t>> entity(std::string_view text, std::size_t at) {
    // The longest reference, "&#x0010FFFF;", is 12 bytes: the ';' is looked
    // for no further, so a text of many '&' is read in linear time.
    constexpr std::size_t longest = 12;
    const auto semicolon = text.substr(0, at + longest).find(';', at);
    if (semicolon == std::string_view::npos) return std::nullopt;
    const std::string_view body = text.substr(at + 1, semicolon - at - 1);
    const std::size_t length = semicolon + 1 - at;
    static constexpr std::pair<std::string_view, std::string_view> named[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    for (const auto& [name, value] : named)
        if (body == name) return std::pair{std::string(value), length};
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    std::uint32_t code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    std::string utf8;
    if (code < 0x80) {
        utf8 += char(code);
    } else if (code < 0x800) {
        utf8 += char(0xC0 | (code >> 6));
        utf8 += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        utf8 += char(0xE0 | (code >> 12));
        utf8 += char(0x80 | ((code >> 6) & 0x3F));
        utf8 += char(0x80 | (code & 0x3F));
    } else {
        utf8 += char(0xF0 | (code >> 18));
        utf8 += char(0x80 | ((code >> 12) & 0x3F));
        utf8 += char(0x80 | ((code >> 6) & 0x3F));
        utf8 += char(0x80 | (code & 0x3F));
    }
    return std::pair{utf8, length};
}

// Builds the spoken text: copies of the markup's bytes, and text of its own
// (separators, resolved entities) that maps to where it was asked for.
class Writer {
public:
    explicit Writer(Document& doc) : m_doc(doc) {}

    void copy(std::string_view markup, std::size_t from, std::size_t to) {
        if (to <= from) return;
        if (m_spelling) {
            spell(markup, from, to);
            return;
        }
        m_doc.sources.copy(m_doc.text.size(), from);
        m_doc.text.append(markup.substr(from, to - from));
    }

    // Text of the reader's own, standing for the markup's [from, to): a
    // separator for a tag, the character an entity stands for.
    void insert(std::string_view text, std::size_t from, std::size_t to) {
        m_doc.sources.replace(m_doc.text.size(), from, to);
        m_doc.text.append(text);
    }

    void resolved(std::string_view character, std::size_t from, std::size_t to) {
        if (m_spelling)
            spellCharacter(character, from, to);
        else
            insert(character, from, to);
    }

    std::size_t size() const { return m_doc.text.size(); }
    void setSpelling(bool on) { m_spelling = on; }

private:
    // Letters and digits one by one, apart; anything else as a blank.
    void spell(std::string_view markup, std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to;) {
            std::int32_t c = 0;
            const std::size_t next = Unicode::nextCodePoint(markup.substr(0, to), at, c);
            spellCharacter(markup.substr(at, next - at), at, next);
            at = next;
        }
    }

    void spellCharacter(std::string_view ch, std::size_t from, std::size_t to) {
        m_doc.sources.replace(m_doc.text.size(), from, to);
        if (Unicode::isAlphabetic(ch) || Unicode::isNumeric(ch)) m_doc.text.append(ch);
        m_doc.text += ' ';
    }

    Document& m_doc;
    bool m_spelling = false;
};

bool isSet(const std::atomic<bool>* flag) { return flag && flag->load(std::memory_order_relaxed); }

enum class Outcome { read, malformed, cancelled };

// Reads the markup's text into out: runs of text are copied and entities
// resolved. What starts at each '<', and an '&' that resolves to nothing, are
// left to atTag and badEntity, which say where reading goes on (nothing: the
// markup is not well formed).
template <typename AtTag, typename AtBadEntity>
Outcome walk(std::string_view markup, const std::atomic<bool>* cancel, Writer& out, AtTag atTag,
             AtBadEntity badEntity) {
    std::size_t at = 0;
    while (at < markup.size()) {
        if (isSet(cancel)) return Outcome::cancelled;
        const std::size_t special = markup.find_first_of("<&", at);
        if (special == std::string_view::npos) {
            out.copy(markup, at, markup.size());
            break;
        }
        out.copy(markup, at, special);
        std::optional<std::size_t> next;
        if (markup[special] == '<') {
            next = atTag(special);
        } else if (const auto resolved = entity(markup, special)) {
            out.resolved(resolved->first, special, special + resolved->second);
            next = special + resolved->second;
        } else {
            next = badEntity(special);
        }
        if (!next) return Outcome::malformed;
        at = *next;
    }
    return Outcome::read;
}

class Reader {
public:
    Reader(std::string_view markup, double basePitch, const std::atomic<bool>* cancel, Document& doc)
        : m_markup(markup), m_basePitch(basePitch), m_cancel(cancel), m_doc(doc), m_out(doc) {}

    Outcome read() {
        const Outcome outcome = walk(
            m_markup, m_cancel, m_out, [this](std::size_t lt) { return markup(lt); },
            [](std::size_t) { return std::optional<std::size_t>(); });
        if (outcome != Outcome::read) return outcome;
        closeRun();
        return m_open.empty() ? Outcome::read : Outcome::malformed;
    }

private:
    // An element being read, with what it and those around it ask for.
    struct Open {
        std::string_view name;
        double rate = 1, pitch = 1, volume = 1;
        bool spelling = false;
    };

    // What starts at markup[at] ('<'); the offset after it, or nothing when malformed.
    std::optional<std::size_t> markup(std::size_t at) {
        const std::string_view rest = m_markup.substr(at);
        const auto skipTo = [&](std::string_view start, std::string_view end) -> std::optional<std::size_t> {
            const auto close = m_markup.find(end, at + start.size());
            if (close == std::string_view::npos) return std::nullopt;
            return close + end.size();
        };
        if (rest.starts_with("<!--")) return skipTo("<!--", "-->");
        if (rest.starts_with("<![CDATA[")) {
            const auto close = m_markup.find("]]>", at + 9);
            if (close == std::string_view::npos) return std::nullopt;
            m_out.copy(m_markup, at + 9, close);
            return close + 3;
        }
        if (rest.starts_with("<?")) return skipTo("<?", "?>");
        if (rest.starts_with("<!")) return skipTo("<!", ">");
        Tag tag;
        const auto end = parseTag(at, tag);
        if (!end) return std::nullopt;
        if (tag.kind == Tag::Kind::start && m_open.size() >= deepestNesting) return std::nullopt;
        if (tag.kind == Tag::Kind::end) {
            if (m_open.empty() || m_open.back().name != tag.name) return std::nullopt;
            endElement(m_open.back(), at, *end);
            m_open.pop_back();
            applyState();
        } else {
            startElement(tag, at, *end);
            if (tag.kind == Tag::Kind::empty) {
                endElement(m_open.back(), at, *end);
                m_open.pop_back();
                applyState();
            }
        }
        return end;
    }

    std::optional<std::size_t> parseTag(std::size_t at, Tag& tag) {
        std::size_t i = at + 1;
        const std::size_t n = m_markup.size();
        if (i < n && m_markup[i] == '/') {
            tag.kind = Tag::Kind::end;
            ++i;
        }
        const std::size_t nameStart = i;
        if (i >= n || !isNameStart(m_markup[i])) return std::nullopt;
        while (i < n && isNameChar(m_markup[i])) ++i;
        tag.name = m_markup.substr(nameStart, i - nameStart);
        for (;;) {
            const std::size_t beforeSpace = i;
            while (i < n && isSpace(m_markup[i])) ++i;
            if (i >= n) return std::nullopt;
            if (m_markup[i] == '>') return i + 1;
            if (m_markup[i] == '/' && tag.kind == Tag::Kind::start) {
                if (i + 1 < n && m_markup[i + 1] == '>') {
                    tag.kind = Tag::Kind::empty;
                    return i + 2;
                }
                return std::nullopt;
            }
            if (tag.kind == Tag::Kind::end || i == beforeSpace || !isNameStart(m_markup[i])) return std::nullopt;
            const std::size_t keyStart = i;
            while (i < n && isNameChar(m_markup[i])) ++i;
            Attribute attribute{std::string(m_markup.substr(keyStart, i - keyStart)), {}};
            while (i < n && isSpace(m_markup[i])) ++i;
            if (i >= n || m_markup[i] != '=') return std::nullopt;
            ++i;
            while (i < n && isSpace(m_markup[i])) ++i;
            if (i >= n || (m_markup[i] != '"' && m_markup[i] != '\'')) return std::nullopt;
            const char quote = m_markup[i++];
            const auto close = m_markup.find(quote, i);
            if (close == std::string_view::npos) return std::nullopt;
            const std::string_view raw = m_markup.substr(i, close - i);
            if (raw.find('<') != std::string_view::npos) return std::nullopt;
            for (std::size_t k = 0; k < raw.size();) {
                if (raw[k] != '&') {
                    attribute.value += raw[k++];
                    continue;
                }
                const auto resolved = entity(raw, k);
                if (!resolved) return std::nullopt;
                attribute.value += resolved->first;
                k += resolved->second;
            }
            tag.attributes.push_back(std::move(attribute));
            i = close + 1;
        }
    }

    // The tag stands at [at, end) of the markup.
    void startElement(const Tag& tag, std::size_t at, std::size_t end) {
        Open open = m_open.empty() ? Open{} : m_open.back();
        open.name = tag.name;
        const std::string_view name = localName(tag.name);
        if (name == "p" || name == "paragraph") {
            m_out.insert("\n\n", at, end);
        } else if (name == "s" || name == "sentence") {
            m_out.insert(" ", at, end);
        } else if (name == "break") {
            m_doc.anchors.push_back(
                {m_out.size(), breakSeconds(tag.attribute("time"), tag.attribute("strength")), {}, false, at});
            m_out.insert(" ", at, end);
        } else if (name == "mark") {
            m_doc.anchors.push_back({m_out.size(), 0, std::string(tag.attribute("name")), true, at});
        } else if (name == "prosody") {
            // A change applies to what the elements around ask for, and the
            // result stays in the range of one element, as a slider stops at
            // its end: twenty nested "x-slow" are as slow as one can be.
            if (const auto r = rateFactor(tag.attribute("rate")))
                open.rate = std::clamp(open.rate * std::clamp(*r, slowestRate, fastestRate), slowestRate, fastestRate);
            if (const auto p = pitchFactor(tag.attribute("pitch"), m_basePitch))
                open.pitch =
                    std::clamp(open.pitch * std::clamp(*p, lowestPitch, highestPitch), lowestPitch, highestPitch);
            if (const auto v = volumeFactor(tag.attribute("volume")))
                open.volume = open.volume * std::clamp(*v, 0.0, loudestVolume);
        } else if (name == "say-as") {
            const std::string_view how = tag.attribute("interpret-as");
            if (how == "characters" || how == "spell-out" || how == "letters") open.spelling = true;
        }
        m_open.push_back(open);
        applyState();
    }

    void endElement(const Open& open, std::size_t at, std::size_t end) {
        const std::string_view name = localName(open.name);
        if (name == "p" || name == "paragraph") {
            closeRun();
            m_out.insert("\n\n", at, end);
        } else if (name == "s" || name == "sentence") {
            // A lone full stop ends the clause, unless the sentence's own
            // punctuation has already done so.
            m_out.insert(" . ", at, end);
        }
    }

    // Takes on the prosody and spelling of the innermost open element.
    void applyState() {
        const Open state = m_open.empty() ? Open{} : m_open.back();
        if (state.rate != m_rate || state.pitch != m_pitch || state.volume != m_volume) {
            closeRun();
            m_rate = state.rate;
            m_pitch = state.pitch;
            m_volume = state.volume;
        }
        if (const bool spelling = state.spelling; spelling != m_spelling) {
            if (spelling) {
                m_spellStart = m_out.size();
            } else if (m_out.size() > m_spellStart) {
                m_doc.spelled.emplace_back(m_spellStart, m_out.size());
            }
            m_spelling = spelling;
            m_out.setSpelling(spelling);
        }
    }

    // Ends the stretch of the current prosody at the end of the text so far.
    void closeRun() {
        const std::size_t end = m_out.size();
        if (end > m_runStart && (m_rate != 1 || m_pitch != 1 || m_volume != 1))
            m_doc.prosody.push_back({m_runStart, end, m_rate, m_pitch, m_volume});
        m_runStart = end;
    }

    std::string_view m_markup;
    double m_basePitch;
    const std::atomic<bool>* m_cancel;
    Document& m_doc;
    Writer m_out;
    std::vector<Open> m_open;
    double m_rate = 1, m_pitch = 1, m_volume = 1;
    std::size_t m_runStart = 0;
    bool m_spelling = false;
    std::size_t m_spellStart = 0;
};

// The text of markup that is not well formed: what looks like a tag (from a
// '<' before a name, '/', '!' or '?' to the next '>') is left out, entities
// are resolved where they can be, and an '&' that is none stays.
Outcome readAsText(std::string_view markup, const std::atomic<bool>* cancel, Document& doc) {
    Writer out(doc);
    // The first '>' at or after the last '<' looked at: a markup of many '<'
    // and no '>' is searched once, not once for each.
    std::optional<std::size_t> close;
    const auto atTag = [&](std::size_t lt) -> std::optional<std::size_t> {
        if (!close || (*close != std::string_view::npos && *close < lt)) close = markup.find('>', lt);
        const char next = lt + 1 < markup.size() ? markup[lt + 1] : ' ';
        const bool tagLike = isNameStart(next) || next == '/' || next == '!' || next == '?';
        if (*close == std::string_view::npos || !tagLike) {
            out.copy(markup, lt, lt + 1);
            return lt + 1;
        }
        out.insert(" ", lt, *close + 1);  // a tag separates what stands on either side
        return *close + 1;
    };
    const auto keepAmpersand = [&](std::size_t amp) -> std::optional<std::size_t> {
        out.copy(markup, amp, amp + 1);
        return amp + 1;
    };
    return walk(markup, cancel, out, atTag, keepAmpersand);
}

}  // namespace

Document read(std::string_view markup, double basePitch, const std::atomic<bool>* cancel) {
    Document doc;
    const Outcome outcome = Reader(markup, basePitch, cancel, doc).read();
    if (outcome == Outcome::read) return doc;
    doc = Document{};
    if (outcome == Outcome::cancelled) return doc;
    doc.wellFormed = false;
    if (readAsText(markup, cancel, doc) == Outcome::cancelled) doc = Document{};
    return doc;
}

}  // namespace Ssml

}  // namespace vantrel
