// SPEAK of a long text (GPL-3, 35 KB) through a real sound server, as the
// window does it: how soon the first sound is played, the longest the event
// loop stands still while it is rendered and played, and how soon STOP ends
// the playback. Run it under tests/gui/with-pulse.sh (a private PulseAudio
// null sink); without a server it reports an error.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "AudioPlayer.h"
#include "RunBenchmarks.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

QString gpl3() {
    QFile file("/usr/share/common-licenses/GPL-3");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// Runs the event loop until done() or the timeout; false on the timeout.
template <class Done>
bool runUntil(Done done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

bool heard(const VoiceModel& model) {
    const auto playhead = model.player()->playheadFrame();
    return playhead && *playhead > 0;
}

// Wall time from SPEAK until the sound server reports the first samples
// played, and the longest pause between two turns of the event loop from
// SPEAK through the first seconds of playback.
void firstSound(benchmark::State& state) {
    VoiceModel model(false, false);
    model.setText(gpl3());
    double longestStallMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        model.speak();
        if (!runUntil([&] { return heard(model); }, 10000)) {
            state.SkipWithError("nothing was played: no sound server?");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        // The event loop's turns while the rest is rendered ahead and played.
        qint64 last = clock.elapsed();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longestStallMs = std::max(longestStallMs, double(now - last));
            last = now;
        });
        tick.start(1);
        runUntil([&] { return clock.elapsed() > 3000; }, 5000);
        tick.stop();
        model.stop();
        runUntil([&] { return !model.player()->isPlaying(); }, 5000);
        state.ResumeTiming();
    }
    state.counters["longestStallMs"] = longestStallMs;
}
BENCHMARK(firstSound)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Wall time from STOP, two seconds into the playback, until the player has
// stopped its stream.
void stop(benchmark::State& state) {
    VoiceModel model(false, false);
    model.setText(gpl3());
    for (auto _ : state) {
        state.PauseTiming();
        model.speak();
        if (!runUntil([&] { return heard(model); }, 10000)) {
            state.SkipWithError("nothing was played: no sound server?");
            return;
        }
        QElapsedTimer playing;
        playing.start();
        runUntil([&] { return playing.elapsed() > 2000; }, 3000);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        model.stop();
        runUntil([&] { return !model.player()->isPlaying(); }, 5000);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(stop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
