// The window's per-frame work: one oscilloscope redraw, and one SPEAK of the
// default text without the sound (no server is reachable, so play() gives
// up at once). Both have to fit well inside a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "AudioPlayer.h"
#include "RunBenchmarks.h"
#include "ScopeView.h"
#include "Synth.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

constexpr int scopeWidth = 1240;
constexpr int scopeHeight = 220;
constexpr qint64 samplesPerFrame = Synth::sampleRate / 60;

// A model holding the default text and voice, whatever the user has stored.
void useDefaults(VoiceModel& model) {
    model.setText(VoiceModel::defaultText);
    model.setParams(SynthParams{});
}

// SPEAK, and the event loop until the buffer is there.
void speakNow(VoiceModel& model) {
    model.speak();
    while (model.rendering()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The playhead moves on by one frame's worth of sound per redraw, through
// the whole utterance and round again.
void scopePlaying(benchmark::State& state) {
    VoiceModel model(false, false);
    useDefaults(model);
    speakNow(model);
    ScopeView view(&model, model.player());
    view.resize(scopeWidth, scopeHeight);
    QImage screen(view.size(), QImage::Format_ARGB32_Premultiplied);
    const auto samples = static_cast<qint64>(model.lastBuffer().size());
    qint64 playhead = 0;
    for (auto _ : state) {
        QPainter painter(&screen);
        view.paint(painter, playhead);
        playhead = (playhead + samplesPerFrame) % samples;
    }
}
BENCHMARK(scopePlaying)->Unit(benchmark::kMillisecond);

// The first frame at rest after a new buffer; later ones reuse it.
void scopeAtRest(benchmark::State& state) {
    VoiceModel model(false, false);
    useDefaults(model);
    speakNow(model);
    const std::vector<float> buffer = model.lastBuffer().toVector();
    ScopeView view(&model, model.player());
    view.resize(scopeWidth, scopeHeight);
    QImage screen(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        model.setLastBuffer(buffer);
        state.ResumeTiming();
        QPainter painter(&screen);
        view.paint(painter, std::nullopt);
    }
}
BENCHMARK(scopeAtRest)->Unit(benchmark::kMillisecond);

// Letter-to-sound, rendering on the speech thread and publishing the buffer,
// as the SPEAK button.
void speak(benchmark::State& state) {
    VoiceModel model(false, false);
    useDefaults(model);
    for (auto _ : state) {
        speakNow(model);
        benchmark::DoNotOptimize(model.lastBuffer().size());
    }
    if (model.player()->isPlaying()) state.SkipWithError("a sound server was reached");
}
// The renderer may use more than one thread: wall-clock time, and the CPU
// time of them all.
BENCHMARK(speak)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PULSE_SERVER", "unix:/nonexistent/vantrel-bench");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
