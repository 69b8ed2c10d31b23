// How many words of a word list the reading for listeners reads right: the
// words the CMU pronouncing dictionary knows, each read alone and its
// phonemes compared with the dictionary's (stress removed; the dictionary's
// AH stands for our AH and AX). Counts today's reading (the rules and 22
// words), the reading for listeners without its lexicon, and with it.
//
//   lexicon_accuracy CMUDICT WORDLIST [MISSES]
//
// MISSES, when given, receives the words that the reading for listeners gets
// wrong without its lexicon, with the dictionary's readings: the input of
// scripts/build-listener-lexicon.py.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "G2P.h"
#include "ListenerText.h"
#include "TextNorm.h"

using namespace vantrel;

namespace {

using Reading = std::vector<std::string>;

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Word -> its readings, stress marks removed.
std::unordered_map<std::string, std::vector<Reading>> loadDictionary(const char* path) {
    std::unordered_map<std::string, std::vector<Reading>> dictionary;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.starts_with(";;;")) continue;
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (const auto paren = word.find('('); paren != std::string::npos && paren > 0) word.resize(paren);
        Reading reading;
        for (std::string phoneme; fields >> phoneme;) {
            if (phoneme == "#") break;
            while (!phoneme.empty() && phoneme.back() >= '0' && phoneme.back() <= '9') phoneme.pop_back();
            reading.push_back(phoneme);
        }
        dictionary[lower(word)].push_back(reading);
    }
    return dictionary;
}

// Our symbols as the dictionary writes them.
Reading comparable(const std::vector<PhonemeClause>& clauses) {
    Reading out;
    for (const PhonemeClause& clause : clauses)
        for (const std::string& p : clause.phonemes)
            if (p != "_") out.push_back(p == "AX" ? "AH" : p);
    return out;
}

bool matches(const Reading& ours, const std::vector<Reading>& readings) {
    for (const Reading& r : readings)
        if (r == ours) return true;
    return false;
}

std::string joined(const Reading& r) {
    std::string out;
    for (const std::string& p : r) out += (out.empty() ? "" : " ") + p;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: lexicon_accuracy CMUDICT WORDLIST [MISSES]\n";
        return 2;
    }
    const auto dictionary = loadDictionary(argv[1]);
    if (dictionary.empty()) {
        std::cerr << "lexicon_accuracy: no entries in " << argv[1] << "\n";
        return 1;
    }
    std::ifstream words(argv[2]);
    if (!words) {
        std::cerr << "lexicon_accuracy: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::ofstream misses;
    if (argc > 3) misses.open(argv[3]);

    std::size_t known = 0, today = 0, rulesOnly = 0, withLexicon = 0;
    for (std::string word; std::getline(words, word);) {
        const auto entry = dictionary.find(lower(word));
        if (word.empty() || entry == dictionary.end()) continue;
        ++known;
        today += matches(comparable(G2P::convert(word)), entry->second);
        const std::vector<TextNorm::Clause> clauses = ListenerText::parse(word);
        const bool rulesRight = matches(comparable(G2P::convert(clauses, G2P::Lexicon::plain)), entry->second);
        rulesOnly += rulesRight;
        withLexicon += matches(comparable(G2P::convert(clauses, G2P::Lexicon::listener)), entry->second);
        // A word read as itself that the rules miss: a candidate for the lexicon.
        if (misses && !rulesRight && clauses.size() == 1 && clauses[0].words.size() == 1 &&
            !clauses[0].words[0].spell && clauses[0].words[0].w == entry->first) {
            misses << clauses[0].words[0].w;
            for (const Reading& r : entry->second) misses << '\t' << joined(r);
            misses << '\n';
        }
    }
    const auto share = [known](std::size_t n) { return 100.0 * double(n) / double(known); };
    std::printf("words of the list the dictionary knows: %zu\n", known);
    std::printf("read right, today's reading (rules and 22 words):  %zu (%.1f%%)\n", today, share(today));
    std::printf("read right, reading for listeners, rules only:     %zu (%.1f%%)\n", rulesOnly, share(rulesOnly));
    std::printf("read right, reading for listeners with its lexicon: %zu (%.1f%%)\n", withLexicon, share(withLexicon));
    return 0;
}
