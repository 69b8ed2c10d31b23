#!/usr/bin/env python3
"""Builds src/core/ListenerLexicon.txt, the lexicon of the reading for
listeners, from a measured run: every word of Debian's word list (wamerican)
that the CMU pronouncing dictionary (pocketsphinx-en-us) knows and that the
letter-to-sound rules read otherwise, with the dictionary's reading in our
phoneme symbols, and the words of scripts/listener-lexicon-additions.txt (a
desktop's words the dictionary lacks or reads otherwise) over them.

    scripts/build-listener-lexicon.py BUILD_DIR

BUILD_DIR holds bench/lexicon_accuracy (a build with the benchmarks). Words
in capitals are left to the capitals rule, possessives to the ending rule.
"""
import os
import subprocess
import sys
import tempfile

CMUDICT = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict"
WORDS = "/usr/share/dict/american-english"
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ADDITIONS = os.path.join(HERE, "listener-lexicon-additions.txt")
LEXICON = os.path.join(ROOT, "src", "core", "ListenerLexicon.txt")

VOWELS = {"AA", "AE", "AH", "AO", "AW", "AY", "EH", "ER", "EY", "IH", "IY", "OW", "OY", "UH", "UW"}
INVENTORY = VOWELS | {"AX", "B", "CH", "D", "DH", "F", "G", "HH", "JH", "K", "L", "M", "N", "NG", "P",
                      "R", "S", "SH", "T", "TH", "V", "W", "Y", "Z", "ZH"}


def reduce_schwas(word, phonemes):
    """The dictionary's AH is both the vowel of "cut" and the unstressed
    schwa, which we write AX. Without stress marks: in a word of more than one
    vowel, an AH is a schwa unless it is the word's first vowel and the word
    does not begin with an "a" (above, about: a schwa; under, company: not)."""
    vowels = [i for i, p in enumerate(phonemes) if p in VOWELS]
    if len(vowels) < 2:
        return phonemes
    out = list(phonemes)
    for n, i in enumerate(vowels):
        if out[i] == "AH" and not (n == 0 and not word.startswith("a")):
            out[i] = "AX"
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = os.path.join(sys.argv[1], "bench", "lexicon_accuracy")
    with tempfile.NamedTemporaryFile("r", suffix=".tsv") as misses:
        subprocess.run([tool, CMUDICT, WORDS, misses.name], check=True)
        rows = [line.rstrip("\n").split("\t") for line in misses]

    # Words as the list writes them: not in capitals ("USB"), not possessives.
    written = {}
    with open(WORDS, encoding="utf-8") as f:
        for w in f:
            w = w.strip()
            if w and not (len(w) > 1 and w.isupper()):
                written.setdefault(w.lower(), w)

    lexicon = {}
    for row in rows:
        word, first = row[0], row[1].split()
        if word.endswith("'s") or word not in written or not set(first) <= INVENTORY:
            continue
        lexicon[word] = " ".join(reduce_schwas(word, first))
    with open(ADDITIONS, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                word, phonemes = line.split(" ", 1)
                assert set(phonemes.split()) <= INVENTORY, line
                lexicon[word] = phonemes
    with open(LEXICON, "w", encoding="utf-8") as f:
        for word in sorted(lexicon):
            f.write(f"{word} {lexicon[word]}\n")
    print(f"{len(lexicon)} entries written to {os.path.relpath(LEXICON, ROOT)}")


if __name__ == "__main__":
    main()
