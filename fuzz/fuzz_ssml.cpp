// Arbitrary bytes as speech markup: the reader never fails, and what it
// reports stays inside the spoken text and the markup.
#include <cstdint>
#include <string_view>

#include "G2P.h"
#include "Ssml.h"
#include "TextNorm.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view markup(reinterpret_cast<const char*>(data), size);
    const Ssml::Document doc = Ssml::read(markup, 110);
    std::size_t last = 0;
    for (const auto& anchor : doc.anchors) {
        if (anchor.at < last || anchor.at > doc.text.size() || anchor.source >= markup.size()) __builtin_trap();
        if (!(anchor.pause >= 0 && anchor.pause <= Ssml::longestBreak)) __builtin_trap();
        last = anchor.at;
    }
    last = 0;
    for (const auto& p : doc.prosody) {
        if (p.begin < last || p.end <= p.begin || p.end > doc.text.size()) __builtin_trap();
        // However deeply nested, no stretch asks for more than one element may.
        if (!(p.rate >= Ssml::slowestRate && p.rate <= Ssml::fastestRate && p.pitch >= Ssml::lowestPitch &&
              p.pitch <= Ssml::highestPitch && p.volume >= 0 && p.volume <= Ssml::loudestVolume))
            __builtin_trap();
        last = p.end;
    }
    for (const auto& [begin, end] : doc.spelled)
        if (begin >= end || end > doc.text.size()) __builtin_trap();
    for (const auto& clause : G2P::convert(doc.text)) {
        for (const auto& word : clause.words) {
            const std::size_t from = doc.sources.begin(word.at), to = doc.sources.end(word.at + word.length);
            if (from > to || to > markup.size()) __builtin_trap();
        }
    }
    return 0;
}
