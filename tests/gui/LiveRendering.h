#pragma once
// A text as the window's SPEAK renders it (live, one utterance, the reading
// of the render mode), from an engine of the test's own.
#include <QString>
#include <vector>

#include "Engine.h"
#include "SynthParams.h"

inline std::vector<float> liveRendering(const QString& text, const vantrel::SynthParams& voice) {
    vantrel::Engine engine;
    engine.setVoice(voice);
    engine.start(text.toStdString(), {.split = vantrel::UtteranceBounds::Split::whole,
                                      .rendering = vantrel::SpeakOptions::Rendering::live,
                                      .reading = vantrel::SpeakOptions::Reading::plain});
    std::vector<float> samples;
    vantrel::Engine::Chunk chunk;
    while (engine.next(chunk) == vantrel::Engine::Status::chunk)
        samples.insert(samples.end(), chunk.values.begin(), chunk.values.end());
    return samples;
}
