// SPEAK, STOP and EXPORT WAV on the real window, with a real sound server
// (see with-pulse.sh): the rendering runs on the speech service's thread,
// a new SPEAK replaces it, STOP ends it, a long one shows its progress, and
// what comes out is the reference rendering.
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
#include "Presets.h"
#include "ShortcutHint.h"
#include "SpeechService.h"
#include "Theme.h"
#include "VoiceModel.h"
#include "WavWriter.h"
#include "WindowUnderTest.h"

namespace {

const QString greetings = QStringLiteral("Greetings, human. I am Vantrel, a completely synthesized voice.");

// About twenty hours of speech: SPEAK renders its first hour, some seconds.
QString longText() {
    return QStringLiteral("The quick brown fox jumps over a lazy dog. ").repeated(25'000);
}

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

std::vector<std::int16_t> wavSamples(const QByteArray& file) {
    std::vector<std::int16_t> samples;
    for (qsizetype k = 44; k + 1 < file.size(); k += 2)
        samples.push_back(std::int16_t(std::uint8_t(file[k]) | (std::uint8_t(file[k + 1]) << 8)));
    return samples;
}

std::vector<std::int16_t> pcm(const std::vector<float>& samples) {
    std::vector<std::int16_t> out;
    out.reserve(samples.size());
    for (float x : samples) out.push_back(WavWriter::toPcm16(x));
    return out;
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
    // What SPEAK plays is the reference rendering of every stock voice, and
    // it plays.
    void spokenSamplesAreTheReferenceRenderings_data() {
        QTest::addColumn<QString>("voice");
        for (const Preset& preset : Presets::stock()) QTest::newRow(preset.name.c_str()) << QString::fromStdString(preset.name);
    }
    void spokenSamplesAreTheReferenceRenderings() {
        QFETCH(QString, voice);
        Window w;
        w.model.setText(greetings);
        w.choose(voice);
        QSignalSpy spoken(&w.model, &VoiceModel::lastBufferChanged);
        w.click("speak");
        QTRY_COMPARE_WITH_TIMEOUT(spoken.count(), 1, renderingMs);
        const std::vector<std::int16_t> expected = wavSamples(golden(voice.toStdString()));
        QVERIFY(!expected.empty());
        QVERIFY(pcm(w.model.lastBuffer()) == expected);  // no QCOMPARE: a mismatch would print it all
        QTRY_VERIFY_WITH_TIMEOUT(w.model.player()->isPlaying(), renderingMs);
        w.click("stop");
        QVERIFY(!w.model.player()->isPlaying());
    }

    // A long rendering shows how far it has come in place of the hint;
    // STOP ends it where it is: no buffer, nothing played, the hint back.
    void stopEndsARendering() {
        Window w;
        w.model.setText(longText());
        QSignalSpy spoken(&w.model, &VoiceModel::lastBufferChanged);
        w.click("speak");
        QCOMPARE(w.hint(), restingHint);  // not for the first moment
        const QRegularExpression shown(QStringLiteral("^RENDERING ([0-9]|[1-9][0-9]|100)%$"));
        QTRY_VERIFY(shown.match(w.hint()).hasMatch());
        QCOMPARE(w.child<ShortcutHint>("hint")->accessibleName(), w.hint());
        QTRY_VERIFY_WITH_TIMEOUT(w.model.renderProgress().value_or(SpeechService::Progress{}).fraction > 0, renderingMs);
        QVERIFY(w.speech->working());

        w.click("stop");
        QCOMPARE(w.hint(), restingHint);
        QVERIFY(!w.model.rendering());
        QTRY_VERIFY_WITH_TIMEOUT(!w.speech->working(), renderingMs);
        QVERIFY(w.speech->renderedFraction() < 1);  // stopped part way, not finished
        QTest::qWait(200);
        QCOMPARE(spoken.count(), 0);
        QVERIFY(!w.model.player()->isPlaying());
        QVERIFY(w.model.lastBuffer().empty());

        // The player itself can start here: the next SPEAK plays.
        w.model.setText(greetings);
        w.click("speak");
        QTRY_VERIFY_WITH_TIMEOUT(w.model.player()->isPlaying(), renderingMs);
        QCOMPARE(spoken.count(), 1);
    }

    // SPEAK while a rendering runs: the new text is what plays, and the
    // rendering it replaced never reports.
    void speakReplacesARendering() {
        Window w;
        w.model.setText(longText());
        QSignalSpy spoken(&w.model, &VoiceModel::lastBufferChanged);
        w.click("speak");
        QTRY_VERIFY_WITH_TIMEOUT(w.speech->working(), renderingMs);
        w.model.setText(greetings);
        w.click("speak");
        QTRY_COMPARE_WITH_TIMEOUT(spoken.count(), 1, renderingMs);
        QVERIFY(pcm(w.model.lastBuffer()) == wavSamples(golden("CLASSIC")));
        QTRY_VERIFY_WITH_TIMEOUT(w.model.player()->isPlaying(), renderingMs);
        QTRY_VERIFY_WITH_TIMEOUT(!w.speech->working(), renderingMs);
        QTest::qWait(200);
        QCOMPARE(spoken.count(), 1);
        QCOMPARE(w.model.lastBuffer().size(), wavSamples(golden("CLASSIC")).size());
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
