/*
 * Parses markup once and keeps it, so spoken spans can map back through its sources.
 */
#include "SpokenText.h"

#include <algorithm>

namespace vantrel {

void SpokenText::prepare(double basePitch, const std::atomic<bool>* cancel) {
    if (options.ssml && !markup) markup = Ssml::read(text, basePitch, cancel);
}

std::pair<std::size_t, std::size_t> SpokenText::toCaller(std::size_t begin, std::size_t end) const {
    if (!markup) return {begin, end};
    const std::size_t from = markup->sources.begin(begin);
    // If the end maps before from, the span becomes empty rather than reversed.
    return {from, std::max(from, markup->sources.end(end))};
}

}  // namespace vantrel
