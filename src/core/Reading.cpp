/*
 * Maps the chosen reading to its parser and its lexicon; both functions test for full alone, so
 * the two choices stay paired.
 */
#include "Reading.h"

#include "ListenerText.h"

namespace vantrel {

namespace Reading {

Parse parser(SpeakOptions::Reading reading) {
    return reading == SpeakOptions::Reading::full ? &ListenerText::parse : &TextNorm::parse;
}

G2P::Lexicon lexicon(SpeakOptions::Reading reading) {
    return reading == SpeakOptions::Reading::full ? G2P::Lexicon::listener : G2P::Lexicon::plain;
}

}  // namespace Reading

}  // namespace vantrel
