#pragma once
// How the reading for listeners says letters and pictographs: a run of
// letters of any script pronounced or spelled (the capitals rule, words
// joined by capitals, transliteration), a pictograph by its name, and the
// readings of its tables.
#include <string_view>
#include <vector>

#include "TextNorm.h"

namespace vantrel {

namespace SpokenWords {

// Appends the words of a reading: a word in capitals is spelled.
void sayReading(std::string_view reading, std::vector<TextNorm::Word>& out);
// A run of letters of any script. inToken: it stands among digits or other
// letters of one token, where a single letter is a letter's name.
void sayLetters(std::string_view letters, bool inToken, std::vector<TextNorm::Word>& out);
// A pictograph, or a sequence of them joined, by their names; a flag by its letters.
void sayPictograph(std::string_view sequence, std::vector<TextNorm::Word>& out);

}  // namespace SpokenWords

}  // namespace vantrel
