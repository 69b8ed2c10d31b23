/*
 * Turns words into phoneme symbols: by lexicon lookup where a word is listed, by context rules
 * otherwise, or letter by letter when it is to be spelled. Converting a text walks its clauses,
 * appends every word's symbols to one list per clause and notes where they begin. Rules and
 * spelling work on a recoded word, one byte per character between two blanks, so positions count
 * characters and not UTF-8 bytes. At each position the first rule in table order whose letters and
 * both contexts fit wins, and the scan moves on past its letters. The tables are built on first
 * use and only read afterwards, while the scratch buffers belong to a single conversion.
 */
#include "G2P.h"

#include "G2PRules.h"
#include "ListenerLexicon.h"
#include "TextNorm.h"
#include "Unicode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace vantrel {

namespace G2P {
namespace {

using Symbols = std::vector<std::string_view>;

// Stand-ins for characters beyond ASCII, which no pattern names.
constexpr std::uint8_t otherLetter = 0x80;
constexpr std::uint8_t otherCharacter = 0x81;

// The bits combine, since a letter can belong to several sets: 'r' carries Letter, VoicedC and
// AtSet, 1 + 4 + 32 = 37.
enum ClassBit : std::uint8_t {
    Letter = 1,
    Vow = 2,      // a e i o u y
    VoicedC = 4,  // b d v g j l m n r w z
    Front = 8,    // e i y
    Sib = 16,     // s c g z x j
    AtSet = 32,   // t s r d l z n j
};

// Capitals get the Letter bit alone; the other sets hold lower-case letters, as do the lexicon
// keys and letter names below.
constexpr std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 'a'; c <= 'z'; ++c) classes[c] |= Letter;
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] |= Letter;
    // A letter beyond ASCII gets no Vow bit, so it passes as a consonant in the patterns.
    // otherCharacter keeps no bit at all and therefore bounds a word as a blank does.
    classes[otherLetter] |= Letter;
    const auto mark = [&classes](std::string_view members, std::uint8_t bit) {
        for (char c : members) classes[static_cast<std::uint8_t>(c)] |= bit;
    };
    mark("aeiouy", Vow);
    mark("bdvgjlmnrwz", VoicedC);
    mark("eiy", Front);
    mark("scgzxj", Sib);
    mark("tsrdlznj", AtSet);
    return classes;
}

constexpr std::array<std::uint8_t, 256> characterClasses = makeClasses();

bool has(std::uint8_t c, ClassBit bit) { return (characterClasses[c] & bit) != 0; }
bool isLetter(std::uint8_t c) { return has(c, Letter); }
// Masks both bits and asks for Letter without Vow, so 'y', which is in Vow, is no consonant here,
// and neither is a blank or a digit.
bool isConsonant(std::uint8_t c) { return (characterClasses[c] & (Letter | Vow)) == Letter; }

bool isPair(std::uint8_t a, std::uint8_t b, std::string_view pair) { return a == pair[0] && b == pair[1]; }

// "ch" or "sh" for &, "th", "ch" or "sh" for @.
bool isDigraph(char symbol, std::uint8_t a, std::uint8_t b) {
    return isPair(a, b, "ch") || isPair(a, b, "sh") || (symbol == '@' && isPair(a, b, "th"));
}

// Whatever is not '&' is taken as '@', so callers pass one of these two symbols.
bool inSingleSet(char symbol, std::uint8_t c) { return has(c, symbol == '&' ? Sib : AtSet); }

constexpr std::array<std::string_view, 6> suffixes = {"ing", "ely", "er", "es", "ed", "e"};

// Pattern symbols of exactly one character: ^ . + and literal characters.
inline bool fitsSingle(char symbol, std::uint8_t c) {
    // The three class symbols are tested before the literal comparison, so a pattern cannot ask
    // for a '^', '.' or '+' standing in the word itself.
    if (symbol == '^') return isConsonant(c);
    if (symbol == '.') return has(c, VoicedC);
    if (symbol == '+') return has(c, Front);
    return c == static_cast<std::uint8_t>(symbol);
}

// The symbols are views into the text, which must outlive them. Runs of blanks give no empty
// symbols, and an empty text gives an empty list, so a rule with no phonemes consumes its letters
// silently.
Symbols splitSymbols(std::string_view text) {
    Symbols symbols;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) symbols.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return symbols;
}

// A rule prepared for the scan: its match string packed into one word, so
// that a rule whose letters do not fit is rejected by one comparison.
struct IndexedRule {
    // For the match string "ch" the mask is ff ff followed by six zero bytes, and the value is 'c'
    // 'h' followed by six zero bytes.
    std::uint64_t mask = 0;   // all ones over the bytes of the match string
    std::uint64_t value = 0;  // the match string's bytes, zero beyond
    std::string_view match;
    std::string_view left;
    std::string_view right;
    // Both contexts must hold, so the one that is cheaper to test goes first.
    bool rightFirst = false;
    Symbols symbols;
};

// Tied to the 64-bit word that load8 reads: raising it alone would leave the later characters of a
// match string uncompared.
constexpr std::size_t longestMatch = 8;

// The 8 bytes from p on, in the machine's byte order (words carry zero padding).
std::uint64_t load8(const std::uint8_t* p) {
    // Copying avoids an unaligned read. Rule and word are both loaded this way, so the comparison
    // comes out the same in either byte order.
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Rough cost of testing a context: the repeating symbols backtrack.
int testCost(std::string_view pattern) {
    // An empty context costs 0, " " costs 1 and "#:" costs 16. The figure decides which context is
    // tested first and has no effect on whether the rule fits.
    int cost = 0;
    for (char c : pattern) cost += (c == '#' || c == ':' || c == '%') ? 8 : 1;
    return cost;
}

// Needs a match string of at most longestMatch characters, the size of the two local arrays. The
// entry keeps views of the rule's strings, so these must live as long as the index.
IndexedRule prepare(const Rule& rule) {
    IndexedRule entry;
    entry.match = rule.m;
    std::uint8_t mask[longestMatch] = {};
    std::uint8_t value[longestMatch] = {};
    for (std::size_t b = 0; b < rule.m.size(); ++b) {
        mask[b] = 0xff;
        value[b] = static_cast<std::uint8_t>(rule.m[b]);
    }
    entry.mask = load8(mask);
    entry.value = load8(value);
    entry.left = rule.l;
    entry.right = rule.r;
    entry.rightFirst = testCost(rule.r) < testCost(rule.l);
    entry.symbols = splitSymbols(rule.p);
    return entry;
}

// Rules by the first character of their match string, in table order.
const std::array<std::vector<IndexedRule>, 256>& ruleIndex() {
    // Initialising a local static is thread-safe, so engines in several threads can share the
    // index. Appending in table order matters because the scan takes the first rule that fits. The
    // first character is read unchecked, so no match string may be empty.
    static const auto index = [] {
        std::array<std::vector<IndexedRule>, 256> byFirst;
        for (const Rule& rule : rules()) byFirst[static_cast<std::uint8_t>(rule.m[0])].push_back(prepare(rule));
        return byFirst;
    }();
    return index;
}

const std::unordered_map<std::string_view, Symbols>& exceptions() {
    static const auto lexicon = [] {
        constexpr std::pair<std::string_view, std::string_view> entries[] = {
            {"a", "AX"},
            {"of", "AX V"},
            {"was", "W AH Z"},
            {"says", "S EH Z"},
            {"have", "HH AE V"},
            {"live", "L IH V"},
            {"gone", "G AO N"},
            {"done", "D AH N"},
            {"none", "N AH N"},
            {"very", "V EH R IY"},
            {"busy", "B IH Z IY"},
            {"voice", "V OY S"},
            {"iron", "AY ER N"},
            {"your", "Y AO R"},
            {"yours", "Y AO R Z"},
            {"human", "HH Y UW M AX N"},
            {"brown", "B R AW N"},
            {"down", "D AW N"},
            {"town", "T AW N"},
            {"hello", "HH EH L OW"},
            {"laser", "L EY Z ER"},
            {"oscilloscope", "AX S IH L AX S K OW P"},
        };
        // The array of entries is gone once the lambda returns, but keys and symbols are views of
        // string literals, which stay valid. Lookup compares exact bytes, so a key finds only its
        // lower-case spelling.
        std::unordered_map<std::string_view, Symbols> map;
        for (const auto& [word, phonemes] : entries) map.emplace(word, splitSymbols(phonemes));
        return map;
    }();
    return lexicon;
}

// Names of the letters a to z.
const std::array<Symbols, 26>& letterNames() {
    static const auto names = [] {
        constexpr std::array<std::string_view, 26> spoken = {"EY",
                                                             "B IY",
                                                             "S IY",
                                                             "D IY",
                                                             "IY",
                                                             "EH F",
                                                             "JH IY",
                                                             "EY CH",
                                                             "AY",
                                                             "JH EY",
                                                             "K EY",
                                                             "EH L",
                                                             "EH M",
                                                             "EH N",
                                                             "OW",
                                                             "P IY",
                                                             "K Y UW",
                                                             "AA R",
                                                             "EH S",
                                                             "T IY",
                                                             "Y UW",
                                                             "V IY",
                                                             "D AH B AX L Y UW",
                                                             "EH K S",
                                                             "W AY",
                                                             "Z IY"};
        std::array<Symbols, 26> table;
        for (std::size_t i = 0; i < spoken.size(); ++i) table[i] = splitSymbols(spoken[i]);
        return table;
    }();
    return names;
}

// Buffers reused across the words of one conversion.
struct Scratch {
    std::vector<std::uint8_t> codes;  // the padded word, then longestMatch zero bytes
    std::vector<std::string_view> chars;
    std::string clean;

    // Leaves out the zero bytes at the end. The view holds only until the next buildCodes on the
    // same Scratch, which may reallocate the buffer.
    Codes word() const { return Codes(codes).first(codes.size() - longestMatch); }
};

// One code per character of the word, between two blanks.
Codes buildCodes(std::string_view word, Scratch& s) {
    s.codes.clear();
    s.codes.push_back(' ');
    if (Unicode::isAscii(word)) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] == '\r' && i + 1 < word.size() && word[i + 1] == '\n') {
                s.codes.push_back(otherCharacter);  // "\r\n" is one character
                ++i;
            } else {
                s.codes.push_back(static_cast<std::uint8_t>(word[i]));
            }
        }
    } else {
        s.clean = Unicode::sanitize(word);
        Unicode::graphemes(s.clean, s.chars);
        for (std::string_view ch : s.chars) {
            // A character of several bytes shrinks to a single code, so a context symbol such as
            // '^' steps over it whole.
            if (ch.size() == 1)
                s.codes.push_back(static_cast<std::uint8_t>(ch[0]));
            else
                s.codes.push_back(Unicode::isAlphabetic(ch) ? otherLetter : otherCharacter);
        }
    }
    s.codes.push_back(' ');
    // Lets load8 start at any character of the word without leaving the buffer. "dog" makes 5
    // codes and 8 zeros; a load at 'g', index 3, reads up to index 10 of 12.
    s.codes.insert(s.codes.end(), longestMatch, 0);
    return s.word();
}

void append(const Symbols& symbols, std::vector<std::string>& out) {
    for (std::string_view symbol : symbols) out.emplace_back(symbol);
}

// The ending "'s" after a word's last sound: "-iz" after a hiss, "-s" after
// a voiceless sound, "-z" after the others.
std::string_view possessiveEnding(std::string_view last) {
    // After "V OY S" the last symbol is S, so the ending is "IH Z", which the caller splits into
    // two symbols.
    for (std::string_view hiss : {"S", "Z", "SH", "ZH", "CH", "JH"})
        if (last == hiss) return "IH Z";
    for (std::string_view voiceless : {"P", "T", "K", "F", "TH"})
        if (last == voiceless) return "S";
    return "Z";
}

// Tries the sources from most to least specific: the listener lexicon, then a possessive's stem,
// both for listeners only, then the exceptions, then the rules. The first that applies decides
// alone.
void appendWord(std::string_view word, std::vector<std::string>& out, Scratch& s, Lexicon choice) {
    if (choice == Lexicon::listener) {
        if (const std::optional<std::string_view> phonemes = ListenerLexicon::find(word)) {
            append(splitSymbols(*phonemes), out);
            return;
        }
        // A possessive: the word, then its ending.
        if (word.size() > 2 && word.ends_with("'s")) {
            // The stem may yield nothing. Without this check the ending would be chosen from the
            // gap or from a symbol of an earlier word, or back() would be called on an empty list.
            const std::size_t before = out.size();
            appendWord(word.substr(0, word.size() - 2), out, s, choice);
            if (out.size() > before) append(splitSymbols(possessiveEnding(out.back())), out);
            return;
        }
    }
    const auto& lexicon = exceptions();
    if (const auto hit = lexicon.find(word); hit != lexicon.end()) {
        append(hit->second, out);
        return;
    }
    const Codes codes = buildCodes(word, s);
    const int n = static_cast<int>(codes.size());
    const auto& index = ruleIndex();
    // Starts after the opening blank and stops before the closing one; the two serve as context
    // only. An empty word has n = 2, so the loop does not run.
    int i = 1;
    while (i < n - 1) {
        int advance = 1;  // a character that no rule consumes yields nothing
        // One load serves every rule tried at this position, since each masks off the bytes beyond
        // its own match string.
        const std::uint64_t ahead = load8(codes.data() + i);
        for (const IndexedRule& rule : index[codes[i]]) {
            const int length = static_cast<int>(rule.match.size());
            // The letters are compared before the contexts because this is one cheap test that
            // discards most candidates without any backtracking. A match may reach the closing
            // blank, but not the zeros behind it.
            if ((ahead & rule.mask) != rule.value || i + length > n) continue;
            const auto leftHolds = [&] {
                return rule.left.empty() || matchLeft(codes, i, rule.left, static_cast<int>(rule.left.size()) - 1);
            };
            const auto rightHolds = [&] { return rule.right.empty() || matchRight(codes, i + length, rule.right, 0); };
            // Short-circuiting skips the dearer context when the cheaper one fails. Neither test
            // changes anything, so the order affects speed and not the result.
            if (rule.rightFirst ? !(rightHolds() && leftHolds()) : !(leftHolds() && rightHolds())) continue;
            append(rule.symbols, out);
            advance = length;
            break;
        }
        i += advance;
    }
}

void appendSpelling(std::string_view word, std::vector<std::string>& out, Scratch& s) {
    const Codes codes = buildCodes(word, s);
    const std::size_t start = out.size();
    for (std::size_t i = 1; i + 1 < codes.size(); ++i) {
        const std::uint8_t c = codes[i];
        // Anything but a to z has no name in the table and is passed over, which also keeps the
        // index c - 'a' within 0 to 25.
        if (c < 'a' || c > 'z') continue;
        append(letterNames()[c - 'a'], out);
        out.emplace_back("_");
    }
    // Each name is followed by a gap, so one is left over: "tv" gives T IY _ V IY _ before this
    // line. Checking against start protects the symbols of earlier words when no letter was named.
    if (out.size() > start) out.pop_back();
}

}  // namespace

// Tells whether pattern[0..e] fits the characters that end just before b, reading both from right
// to left. Symbols of variable length recurse to try the rest of the pattern at each possible
// length; those of one character just continue the loop.
bool matchLeft(Codes word, int b, std::string_view pattern, int e) {
    for (;;) {
        while (e >= 0 && pattern[e] == ' ') {
            // A blank in a pattern asks for a word boundary and consumes nothing: b stays put, and
            // an apostrophe or digit satisfies it as well as the padding does.
            if (b > 0 && isLetter(word[b - 1])) return false;
            --e;
        }
        if (e < 0) return true;
        const char c = pattern[e];
        switch (c) {
        case '#':
            // One or more vowels, fewest first. With "^#" before the 'd' of "read", '#' takes 'a'
            // and '^' fails on 'e'; then '#' takes 'e' too and '^' fits 'r'.
            if (b == 0) return false;
            for (;;) {
                if (!has(word[b - 1], Vow)) return false;
                if (matchLeft(word, b - 1, pattern, e - 1)) return true;
                if (--b == 0) return false;
            }
        case ':':
            // Zero or more consonants, so the rest of the pattern is first tried with none taken,
            // then with one more each time until something other than a consonant stands in the
            // way.
            if (matchLeft(word, b, pattern, e - 1)) return true;
            for (; b > 0; --b) {
                if (!isConsonant(word[b - 1])) return false;
                if (matchLeft(word, b - 1, pattern, e - 1)) return true;
            }
            return false;
        case '&':
        case '@':
            if (b == 0) return false;
            // The pair is tried before the single letter. Here the character next to b is the
            // pair's 'h', which is in neither single set, so a pair fits whole or not at all.
            if (b >= 2 && isDigraph(c, word[b - 2], word[b - 1]) && matchLeft(word, b - 2, pattern, e - 1)) return true;
            return inSingleSet(c, word[b - 1]) && matchLeft(word, b - 1, pattern, e - 1);
        default:  // ^ . + and literal characters (% included)
            if (b > 0 && fitsSingle(c, word[b - 1])) {
                --b;
                --e;
                continue;
            }
            return false;
        }
    }
}

// The mirror of matchLeft: pos is the next character to the right and j the next pattern symbol,
// both moving forward. pos may equal the word's length, where a blank still holds but symbols that
// need a character fail.
bool matchRight(Codes word, int pos, std::string_view pattern, std::size_t j) {
    const int n = static_cast<int>(word.size());
    for (;;) {
        if (j == pattern.size()) return true;
        const char c = pattern[j++];
        switch (c) {
        case ' ':
            if (pos < n && isLetter(word[pos])) return false;
            continue;
        case '#':
            if (pos >= n) return false;
            for (;;) {
                if (!has(word[pos], Vow)) return false;
                if (matchRight(word, pos + 1, pattern, j)) return true;
                if (++pos == n) return false;
            }
        case ':':
            if (matchRight(word, pos, pattern, j)) return true;
            while (pos < n) {
                if (!isConsonant(word[pos])) return false;
                // pos advances inside the call, so the consonant just checked is consumed both for
                // this attempt and for the next round.
                if (matchRight(word, ++pos, pattern, j)) return true;
            }
            return false;
        case '&':
        case '@':
            // Unlike on the left, the first letter of a pair can also fit alone: for '&' before
            // "ch", both letters are taken first, and if the rest of the pattern then fails, 'c'
            // by itself is tried.
            if (pos + 1 < n && isDigraph(c, word[pos], word[pos + 1]) && matchRight(word, pos + 2, pattern, j))
                return true;
            if (pos >= n) return false;
            return inSingleSet(c, word[pos]) && matchRight(word, pos + 1, pattern, j);
        case '%':
            // An ending only has to stand at pos; the word need not stop after it unless the
            // pattern goes on with a blank. For "% " before "es", the ending "es" fits and the
            // blank then meets the padding. Another ending is tried when the rest fails, so their
            // order does not alter the result.
            for (std::string_view ending : suffixes) {
                const int len = static_cast<int>(ending.size());
                if (pos + len <= n && std::equal(ending.begin(), ending.end(), word.begin() + pos) &&
                    matchRight(word, pos + len, pattern, j))
                    return true;
            }
            return false;
        default:  // ^ . + and literal characters
            if (pos < n && fitsSingle(c, word[pos])) {
                ++pos;
                continue;
            }
            return false;
        }
    }
}

std::vector<std::string> wordToPhonemes(std::string_view word, Lexicon lexicon) {
    std::vector<std::string> out;
    Scratch scratch;
    appendWord(word, out, scratch, lexicon);
    return out;
}

std::vector<std::string> spellWord(std::string_view word) {
    std::vector<std::string> out;
    Scratch scratch;
    appendSpelling(word, out, scratch);
    return out;
}

// Uses the plain lexicon, the default of the overload it calls.
std::vector<PhonemeClause> convert(std::string_view text) { return convert(TextNorm::parse(text)); }

// Gives one result per clause and one span per word, in the same order and even where nothing is
// spoken, so callers can match them up by index.
std::vector<PhonemeClause> convert(const std::vector<TextNorm::Clause>& clauses, Lexicon lexicon) {
    std::vector<PhonemeClause> result;
    result.reserve(clauses.size());
    Scratch scratch;
    for (const TextNorm::Clause& clause : clauses) {
        PhonemeClause& out = result.emplace_back();
        out.end = clause.end;
        out.beginAt = clause.beginAt;
        out.endAt = clause.endAt;
        out.words.reserve(clause.words.size());
        std::size_t estimate = 0;  // about one symbol per letter, one gap per word
        for (const TextNorm::Word& word : clause.words) estimate += word.w.size() + 1;
        out.phonemes.reserve(estimate);
        for (const TextNorm::Word& word : clause.words) {
            // A gap goes in only if the word turns out to yield symbols.
            const std::size_t mark = out.phonemes.size();
            // The clause's first sounding word gets no gap before it, so a clause does not begin
            // with "_".
            if (mark > 0) out.phonemes.emplace_back("_");
            const std::size_t before = out.phonemes.size();
            if (word.spell)
                appendSpelling(word.w, out.phonemes, scratch);
            else
                appendWord(word.w, out.phonemes, scratch, lexicon);
            // Say three symbols are there: mark is 3, the gap goes in at 3 and before is 4. A
            // silent word leaves the size at 4, so the list is cut back to 3 and the span gets 3,
            // which equals the list's size if nothing follows.
            if (out.phonemes.size() == before) {
                out.phonemes.resize(mark);
                out.words.push_back({mark, word.at, word.length});
            } else {
                out.words.push_back({before, word.at, word.length});
            }
        }
    }
    return result;
}

}  // namespace G2P

}  // namespace vantrel
