// SPEAK of a 1 MB text in the window (its first hour is rendered): the
// longest stall of the GUI event loop from the click until the buffer is
// shown (the largest gap between the ticks of a 1 ms timer), and the
// process's peak memory per sample rendered. Goals: a stall under 50 ms,
// under 10 bytes per sample.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>

#include "CRTButton.h"
#include "ContentView.h"
#include "Theme.h"
#include "VoiceModel.h"

namespace {

// Ordinary prose, in paragraphs of ten sentences.
QString prose(qsizetype size) {
    const QString sentence = QStringLiteral("The quick brown fox jumps over a lazy dog, and then it rests. ");
    QString text;
    for (int i = 1; text.size() < size; ++i) text += i % 10 ? sentence : sentence.trimmed() + u'\n';
    text.truncate(size);
    return text;
}

double peakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024;
}

void speakHugeText(benchmark::State& state) {
    VoiceModel model(false, false);
    model.setText(prose(state.range(0) << 20));
    ContentView view(&model);
    view.resize(1240, 880);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    auto* speak = view.findChild<CRTButton*>("speak");
    while (model.readoutPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();

    qint64 longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        ticker.start();
        speak->click();
        while (model.rendering()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The buffer shown on the screen and handed to the player.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ticker.stop();
    }
    const double samples = double(model.lastBuffer().size());
    state.counters["samples"] = samples;
    state.counters["stall_ms"] = double(longest) / 1e6;
    state.counters["peak_MB"] = peakBytes() / 1e6;
    state.counters["bytes_per_sample"] = peakBytes() / std::max(1.0, samples);
}
BENCHMARK(speakHugeText)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PULSE_SERVER", "unix:/nonexistent/vantrel-bench");
    QTemporaryDir config;  // the store the model reads
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    Theme::installStyle();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
