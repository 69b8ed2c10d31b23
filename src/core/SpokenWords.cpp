#include "SpokenWords.h"

#include <algorithm>
#include <string>

#include "ListenerLexicon.h"
#include "ReadingChars.h"
#include "ReadingTables.h"
#include "Transliteration.h"

namespace vantrel {

namespace SpokenWords {

using TextNorm::Word;
using namespace ReadingChars;

namespace {

// Splits a word at its inner capitals: "GitHub" -> Git Hub, "HTMLParser" ->
// HTML Parser, "iPhone" -> i Phone, "IPv" -> IP v. Not after a part without
// a vowel ("McDonald"), nor a plural of capitals ("URLs").
std::vector<std::string_view> camelParts(std::string_view word) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    const auto hasVowel = [](std::string_view s) {
        return std::any_of(s.begin(), s.end(), [](char c) { return isVowel(char(c | 0x20)) || c == 'y'; });
    };
    for (std::size_t i = 1; i < word.size(); ++i) {
        std::size_t cut = 0;
        if (isLower(word[i - 1]) && isUpper(word[i]))
            cut = i;
        else if (isUpper(word[i - 1]) && isUpper(word[i]) && i + 2 < word.size() && isLower(word[i + 1]) &&
                 isLower(word[i + 2]))
            cut = i;  // "HTMLParser"
        else if (i >= 2 && i + 1 == word.size() && isLower(word[i]) && word[i] != 's' && isUpper(word[i - 1]) &&
                 isUpper(word[i - 2]))
            cut = i;  // "IPv"
        if (!cut) continue;
        const std::string_view left = word.substr(from, cut - from);
        if (left.size() == 1 || hasVowel(left) || std::all_of(left.begin(), left.end(), isUpper)) {
            parts.push_back(left);
            from = cut;
        }
    }
    parts.push_back(word.substr(from));
    return parts;
}

// Whether a word in capitals (lower-cased here) is pronounced. The rule, in
// order: an acronym of the table is spelled; a word of the lexicon is
// pronounced; two letters are a word only when English has it; a word needs
// a vowel letter (y after a consonant counts); and its first and last
// consonants must be ones English words begin and end with.
bool pronounceable(const std::string& lower) {
    if (ReadingTables::isAcronym(lower)) return false;
    if (ListenerLexicon::find(lower)) return true;
    std::string letters;
    for (char c : lower)
        if (c != '\'') letters += c;
    if (letters.size() == 2) return ReadingTables::isTwoLetterWord(letters);
    const auto vowelAt = [&](std::size_t i) { return isVowel(letters[i]) || (letters[i] == 'y' && i > 0); };
    std::size_t first = 0;
    while (first < letters.size() && !vowelAt(first)) ++first;
    if (first == letters.size()) return false;
    std::size_t last = letters.size() - 1;
    while (!vowelAt(last)) --last;
    return ReadingTables::isOnset(std::string_view(letters).substr(0, first)) &&
           ReadingTables::isCoda(std::string_view(letters).substr(last + 1));
}

void sayPart(std::string_view part, bool inToken, std::vector<Word>& out) {
    const std::string lower = asciiLower(part);
    if (const auto* abbreviation = ReadingTables::abbreviation(lower);
        abbreviation && abbreviation->form.back() != '.') {
        sayReading(abbreviation->reading, out);
        return;
    }
    const std::size_t letters = static_cast<std::size_t>(std::count_if(part.begin(), part.end(), isAsciiLetter));
    bool spell = false;
    if (letters == 1) {
        spell = inToken || !(lower == "a" || lower == "i");
    } else if (std::all_of(part.begin(), part.end(), [](char c) { return isUpper(c) || c == '\''; })) {
        spell = !pronounceable(lower);
    } else if (part.size() > 2 && part.ends_with("s") && isUpper(part[part.size() - 2]) &&
               std::all_of(part.begin(), part.end() - 1, [](char c) { return isUpper(c); })) {
        // The plural of capitals: "URLs", "PDFs".
        const std::string stem = lower.substr(0, lower.size() - 1);
        out.push_back({stem, !pronounceable(stem), 0, 0});
        out.push_back({"'s", false, 0, 0});
        return;
    } else {
        spell = std::none_of(lower.begin(), lower.end(), [](char c) { return isVowel(c) || c == 'y'; }) &&
                !ListenerLexicon::find(lower);
    }
    out.push_back({lower, spell, 0, 0});
}

// A word of letters a to z (apostrophes within) as a listener expects it:
// pronounced, or spelled when it cannot be; camel: parted at inner capitals.
void sayAsciiWord(std::string_view word, bool inToken, bool camel, std::vector<Word>& out) {
    while (!word.empty() && word.front() == '\'') word.remove_prefix(1);
    while (!word.empty() && word.back() == '\'') word.remove_suffix(1);
    if (word.empty()) return;
    const std::vector<std::string_view> parts = camel ? camelParts(word) : std::vector<std::string_view>{word};
    for (std::string_view part : parts) sayPart(part, inToken || parts.size() > 1, out);
}

}  // namespace

void sayReading(std::string_view reading, std::vector<Word>& out) {
    std::size_t from = 0;
    while (from < reading.size()) {
        std::size_t to = reading.find(' ', from);
        if (to == std::string_view::npos) to = reading.size();
        const std::string_view word = reading.substr(from, to - from);
        if (!word.empty()) {
            const bool spell = std::all_of(word.begin(), word.end(), [](char c) { return isUpper(c); });
            out.push_back({asciiLower(word), spell, 0, 0});
        }
        from = to + 1;
    }
}

void sayLetters(std::string_view letters, bool inToken, std::vector<Word>& out) {
    const bool ascii =
        std::all_of(letters.begin(), letters.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string latin = ascii ? std::string() : Transliteration::toAscii(letters);
    const std::string_view text = ascii ? letters : std::string_view(latin);
    // Transliteration may part the run into words ("ri ben yu").
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = from;
        while (to < text.size() && (isAsciiLetter(static_cast<unsigned char>(text[to])) || text[to] == '\'')) ++to;
        // Letters made of two ("Æ" AE) are no inner capitals.
        if (to > from) sayAsciiWord(text.substr(from, to - from), inToken, ascii, out);
        from = to + 1;
    }
}

void sayPictograph(std::string_view sequence, std::vector<Word>& out) {
    std::size_t i = 0;
    std::string flag;
    while (i < sequence.size()) {
        const UChar32 c = decodeAt(sequence, i);
        if (isRegionalIndicator(c)) {
            flag += char('A' + (c - 0x1F1E6));
            continue;
        }
        if (isPictographPart(c)) continue;
        if (const auto name = ReadingTables::pictographName(std::uint32_t(c)))
            sayReading(*name, out);
        else
            sayReading(Transliteration::characterName(std::uint32_t(c)), out);
    }
    if (!flag.empty()) {
        out.push_back({"flag", false, 0, 0});
        out.push_back({asciiLower(flag), true, 0, 0});
    }
}

}  // namespace SpokenWords

}  // namespace vantrel
