// SPEAK, STOP and EXPORT WAV on the real window, with a real sound server
// (see with-pulse.sh): SPEAK renders live on the speech service's thread and
// is heard while it renders, a new SPEAK replaces it, STOP ends it, a long
// one shows its progress; what SPEAK plays is what an engine of its own
// hands out for the same text and voice, and what EXPORT WAV writes is the
// reference rendering.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cctype>
#include <string>

#include "AudioPlayer.h"
#include "CRTButton.h"
#include "ContentView.h"
#include "LiveRendering.h"
#include "Presets.h"
#include "ShortcutHint.h"
#include "SpeechService.h"
#include "Theme.h"
#include "VoiceModel.h"
#include "WindowUnderTest.h"

using namespace vantrel;

namespace {

const QString greetings = QStringLiteral("Greetings, human. I am Vantrel, a completely synthesized voice.");

// About twenty hours of speech: SPEAK renders its first hour, some seconds.
QString longText() { return QStringLiteral("The quick brown fox jumps over a lazy dog. ").repeated(25'000); }

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A reference rendering of the greetings by an independent implementation.
QByteArray golden(const std::string& voice) {
    std::string name = voice;
    for (char& c : name) c = c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    return readFile(QStringLiteral(VANTREL_GOLDEN_DIR "/greetings-%1.wav").arg(QString::fromStdString(name)));
}

struct Window : WindowUnderTest {
    SpeechService* speech = model.findChild<SpeechService*>();

    Window() {
        if (!speech) qFatal("the model has no speech service");
    }

    void click(const char* button) const { child<CRTButton>(button)->click(); }
    QString hint() const { return child<ShortcutHint>("hint")->text(); }
};

const QString restingHint = QStringLiteral("CTRL+\u23CE TO SPEAK");

// How long a test waits for a short rendering, or for a long one to get
// going or to stop, on a machine busy with other tests and a sanitizer.
constexpr int renderingMs = 60000;

}  // namespace

class SpeakingTest : public QObject {
    Q_OBJECT

private slots:
    // What SPEAK plays in every stock voice is the live rendering of the
    // text in that voice, and it plays.
    void spokenSamplesAreTheLiveRenderings_data() {
        QTest::addColumn<QString>("voice");
        for (const Preset& preset : Presets::stock())
            QTest::newRow(preset.name.c_str()) << QString::fromStdString(preset.name);
    }
    void spokenSamplesAreTheLiveRenderings() {
        QFETCH(QString, voice);
        Window w;
        w.model.setText(greetings);
        w.choose(voice);
        QVERIFY(!w.child<CRTButton>("stop")->isEnabled());  // nothing to stop yet
        w.click("speak");
        QVERIFY(w.model.player()->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!w.model.rendering(), renderingMs);
        const std::vector<float> expected = liveRendering(greetings, *Presets::findStock(voice.toStdString()));
        QVERIFY(!expected.empty());
        QVERIFY(w.model.lastBuffer().toVector() == expected);  // no QCOMPARE: a mismatch would print it all
        QVERIFY(w.model.player()->isPlaying());
        w.click("stop");
        QVERIFY(!w.model.player()->isPlaying());
    }

    // A text of hours is heard while it renders: the playhead moves long
    // before the rendering could be done, and the rendering keeps only so
    // far ahead of what is played; the hint says how far.
    void aLongTextIsHeardWhileItRenders() {
        Window w;
        w.model.setText(longText());
        w.click("speak");
        QTRY_VERIFY_WITH_TIMEOUT(w.model.player()->playheadFrame().value_or(0) > 0, renderingMs);
        QVERIFY(w.model.rendering());
        const QRegularExpression shown(QStringLiteral("^RENDERING [0-9]+% // ([0-9]+\\.[0-9]) S AHEAD$"));
        QTRY_VERIFY(shown.match(w.hint()).hasMatch());
        QVERIFY(shown.match(w.hint()).captured(1).toDouble() <= SpeechService::aheadSeconds + 1);
        const qint64 playhead = w.model.player()->playheadFrame().value_or(0);
        QVERIFY(qint64(w.model.lastBuffer().size()) <= playhead + (SpeechService::aheadSeconds + 3) * 44100);
        QVERIFY(w.model.lastBuffer().size() < w.model.lastBuffer().capacity());
        w.click("stop");
        QVERIFY(!w.model.player()->isPlaying());
        QCOMPARE(w.hint(), restingHint);
    }

    // A long rendering shows how far it has come in place of the hint;
    // STOP ends it where it is: the playback ends, the samples stay as far
    // as they were rendered and grow no more, the hint comes back.
    // While SPEAK is heard it is lit and says so to a screen reader, and
    // STOP can be used; once it has been heard to its end, neither.
    void speakShowsThatItSpeaks() {
        Window w;
        auto* speak = w.child<CRTButton>("speak");
        auto* stop = w.child<CRTButton>("stop");
        QVERIFY(!speak->isLit());
        QVERIFY(!stop->isEnabled());
        QCOMPARE(speak->accessibleDescription(), QString());
        w.model.setText(QStringLiteral("Hello."));
        w.click("speak");
        QVERIFY(speak->isLit());
        QVERIFY(stop->isEnabled());
        QCOMPARE(speak->accessibleDescription(), QStringLiteral("Speaking"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.model.player()->isPlaying(), renderingMs);
        QVERIFY(!speak->isLit());
        QVERIFY(!stop->isEnabled());
        QCOMPARE(speak->accessibleDescription(), QString());
    }

    void stopEndsARendering() {
        Window w;
        w.model.setText(longText());
        w.click("speak");
        QCOMPARE(w.hint(), restingHint);  // not for the first moment
        const QRegularExpression shown(QStringLiteral("^RENDERING ([0-9]|[1-9][0-9]|100)%( // .*)?$"));
        QTRY_VERIFY(shown.match(w.hint()).hasMatch());
        QCOMPARE(w.child<ShortcutHint>("hint")->accessibleName(), w.hint());
        QTRY_VERIFY_WITH_TIMEOUT(w.model.renderProgress().value_or(SpeechService::Progress{}).fraction > 0,
                                 renderingMs);
        QVERIFY(w.speech->working());

        w.click("stop");
        QCOMPARE(w.hint(), restingHint);
        QVERIFY(!w.model.rendering());
        QVERIFY(!w.model.player()->isPlaying());
        QVERIFY(!w.child<CRTButton>("stop")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!w.speech->working(), renderingMs);
        QVERIFY(w.model.lastBuffer().finished());
        const std::size_t rendered = w.model.lastBuffer().size();
        QVERIFY(rendered > 0);
        QVERIFY(rendered < w.model.lastBuffer().capacity());  // stopped part way, not at the one-hour limit
        QTest::qWait(200);
        QCOMPARE(w.model.lastBuffer().size(), rendered);
        QVERIFY(!w.model.player()->isPlaying());

        // The player itself can start here: the next SPEAK plays.
        w.model.setText(greetings);
        w.click("speak");
        QTRY_VERIFY_WITH_TIMEOUT(w.model.player()->playheadFrame().value_or(0) > 0, renderingMs);
    }

    // SPEAK while a rendering runs: the new text is what plays, and the
    // rendering it replaced never reports.
    void speakReplacesARendering() {
        Window w;
        w.model.setText(longText());
        QSignalSpy changes(&w.model, &VoiceModel::lastBufferChanged);
        w.click("speak");
        QTRY_VERIFY_WITH_TIMEOUT(w.speech->working(), renderingMs);
        QTRY_VERIFY_WITH_TIMEOUT(w.model.player()->playheadFrame().value_or(0) > 0, renderingMs);
        w.model.setText(greetings);
        w.click("speak");
        QTRY_VERIFY_WITH_TIMEOUT(!w.model.rendering(), renderingMs);
        const std::vector<float> expected = liveRendering(greetings, *Presets::findStock("CLASSIC"));
        QVERIFY(w.model.lastBuffer().toVector() == expected);
        QVERIFY(w.model.player()->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!w.speech->working(), renderingMs);
        QTest::qWait(200);
        QCOMPARE(changes.count(), 3);  // the first SPEAK, the second, the second all rendered
        QCOMPARE(w.model.lastBuffer().size(), expected.size());
    }

    // EXPORT WAV renders and writes while the window goes on: the click
    // returns at once, the window's timers fire while the file is made, and
    // the file is the reference rendering.
    void exportRunsBesideTheWindow() {
        Window w;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("greetings.wav"));
        w.model.setText(greetings);
        w.choose(QStringLiteral("DEEP THOUGHT"));
        w.model.chooseSavePath = [&] { return path; };
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ticks += w.model.rendering(); });
        ticker.start(1);
        w.click("exportWav");
        QVERIFY(w.model.rendering());
        QTRY_VERIFY_WITH_TIMEOUT(!w.model.rendering(), renderingMs);
        QVERIFY(ticks > 0);
        const QByteArray expected = golden("DEEP THOUGHT");
        QVERIFY(expected.size() > 44);
        QVERIFY(readFile(path) == expected);  // no QCOMPARE: a mismatch would print half a megabyte
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("greetings.wav")});
        QVERIFY(!w.model.player()->isPlaying());
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    Theme::installStyle();
    SpeakingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_speaking.moc"
