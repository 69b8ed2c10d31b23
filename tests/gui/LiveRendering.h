#pragma once
// A text as the window's SPEAK renders it (live, one utterance, the reading
// of the render mode), from an engine of the test's own.
#include <QString>
#include <vector>

#include "Engine.h"
#include "SynthParams.h"

inline std::vector<float> liveRendering(const QString& text, const SynthParams& voice) {
    Engine engine;
    engine.setVoice(voice);
    engine.start(text.toStdString(), {.split = UtteranceBounds::Split::whole,
                                      .rendering = SpeakOptions::Rendering::live,
                                      .reading = SpeakOptions::Reading::plain});
    std::vector<float> samples;
    Engine::Chunk chunk;
    while (engine.next(chunk) == Engine::Status::chunk) samples.insert(samples.end(), chunk.values.begin(), chunk.values.end());
    return samples;
}
