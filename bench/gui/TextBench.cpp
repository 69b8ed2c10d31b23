// Huge texts in the window: its first paint with a stored 50 MB text and
// with a single unbroken 4 MB word, one keystroke typed into a 1 MB text,
// up to the editor's repaint, and SPEAK of a 1 MB text. All of it must grow
// linearly with the text; a keystroke must stay under 50 ms.
//
// SPEAK renders the text's first hour: the counters give the longest stall
// of the event loop from the click until the buffer is shown (the largest
// gap between the ticks of a 1 ms timer; under 50 ms) and the process's
// peak memory per sample rendered, from the click on (under 10 bytes).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "CRTButton.h"
#include "ContentView.h"
#include "PreferencesStore.h"
#include "RunBenchmarks.h"
#include "SpeechService.h"
#include "Theme.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

// Ordinary prose, in paragraphs of ten sentences.
QString prose(qsizetype size) {
    const QString sentence = QStringLiteral("The quick brown fox jumps over a lazy dog, and then it rests. ");
    QString text;
    text.reserve(size + sentence.size());
    for (int i = 1; text.size() < size; ++i) text += i % 10 ? sentence : sentence.trimmed() + u'\n';
    text.truncate(size);
    return text;
}

// The same without a single line break: one paragraph.
QString paragraph(qsizetype size) { return prose(size).replace(u'\n', u' '); }

QString word(qsizetype size) { return QString(size, QLatin1Char('x')); }

// A start with text stored: the model reads it and transcribes it, and its
// window is built, shown and painted once.
void firstPaint(benchmark::State& state, const QString& text) {
    PreferencesStore().setTextAndParams(text.toStdString(), SynthParams{});
    for (auto _ : state) {
        VoiceModel model(false, false);
        ContentView view(&model);
        view.resize(1240, 880);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
    state.counters["MB"] = double(text.size()) / 1e6;
}

void firstPaintProse(benchmark::State& state) { firstPaint(state, prose(state.range(0) << 20)); }
BENCHMARK(firstPaintProse)->Arg(5)->Arg(50)->Unit(benchmark::kSecond)->Iterations(1);

// Lines ending in "\r\n", as a text from another system comes: the editor
// marks each such line in its document.
void firstPaintCrlf(benchmark::State& state) { firstPaint(state, prose(state.range(0) << 20).replace(u'\n', "\r\n")); }
BENCHMARK(firstPaintCrlf)->Arg(5)->Arg(50)->Unit(benchmark::kSecond)->Iterations(1);

void firstPaintWord(benchmark::State& state) { firstPaint(state, word(state.range(0) << 20)); }
BENCHMARK(firstPaintWord)->Arg(1)->Arg(4)->Unit(benchmark::kSecond)->Iterations(1);

// One letter typed in the middle of the text and the editor repainted, as
// the user sees it; the model stores every change, as in the window.
void keystroke(benchmark::State& state, const QString& text) {
    VoiceModel model(false, true);
    model.setText(text);
    ContentView view(&model);
    view.resize(1240, 880);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    auto* editor = view.findChild<QPlainTextEdit*>("editor");
    editor->setFocus();
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(int(text.size() / 2));
    editor->setTextCursor(cursor);
    QApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor, &release);
        QApplication::processEvents();
        editor->viewport()->repaint();
    }
}

void keystrokeProse(benchmark::State& state) { keystroke(state, prose(state.range(0) << 20)); }
BENCHMARK(keystrokeProse)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

void keystrokeParagraph(benchmark::State& state) { keystroke(state, paragraph(state.range(0) << 20)); }
BENCHMARK(keystrokeParagraph)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

void keystrokeWord(benchmark::State& state) { keystroke(state, word(state.range(0) << 20)); }
BENCHMARK(keystrokeWord)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

// A memory figure of this process: "VmHWM" the peak resident since the last
// reset, "VmRSS" what is resident now.
double memoryBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toDouble() * 1024;
    }
    return 0;
}

// From here on the peak counts anew, from what is resident now.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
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
    resetPeak();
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
    state.counters["peak_MB"] = memoryBytes("VmHWM") / 1e6;
    state.counters["bytes_per_sample"] = memoryBytes("VmHWM") / std::max(1.0, samples);
}
BENCHMARK(speakHugeText)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// STOP half a second into SPEAK of a 1 MB text: the time until the speech
// thread has stopped, and the memory still resident then beyond what was
// before the click.
void stopHugeText(benchmark::State& state) {
    VoiceModel model(false, false);
    model.setText(prose(state.range(0) << 20));
    auto* speech = model.findChild<SpeechService*>();
    while (model.readoutPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double before = memoryBytes("VmRSS");
    double kept = 0;
    for (auto _ : state) {
        model.speak();
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QElapsedTimer stopping;
        stopping.start();
        model.stop();
        while (speech->working()) QThread::msleep(1);
        state.SetIterationTime(double(stopping.nsecsElapsed()) / 1e9);
        kept = memoryBytes("VmRSS") - before;
    }
    state.counters["kept_MB"] = kept / 1e6;
}
BENCHMARK(stopHugeText)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PULSE_SERVER", "unix:/nonexistent/vantrel-bench");
    QTemporaryDir config;  // the store the models read and write
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    Theme::installStyle();
    return runBenchmarks(argc, argv);
}
