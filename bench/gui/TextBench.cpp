// Huge texts in the window: its first paint with a stored 50 MB text and
// with a single unbroken 4 MB word, and one keystroke typed into a 1 MB
// text, up to the editor's repaint. All of it must grow linearly with the
// text; a keystroke must stay under 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>

#include "ContentView.h"
#include "Theme.h"
#include "VoiceModel.h"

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
    {
        QSettings store(QStringLiteral("vantrel"), QStringLiteral("vantrel"));
        store.setValue(QStringLiteral("lastText"), text);
    }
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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PULSE_SERVER", "unix:/nonexistent/vantrel-bench");
    QTemporaryDir config;  // the store the models read and write
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    Theme::installStyle();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
