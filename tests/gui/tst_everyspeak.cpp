// One window speaking many times, as a user does: SPEAKs one after another
// with pauses for each to end, and SPEAKs that cut into a playback. The
// sink's monitor is recorded (see with-pulse.sh: a float sink, so nothing is
// converted) and must hold every utterance, sample for sample, as it was
// rendered: a silent SPEAK or a dropout fails.
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>
#include <optional>

#include "AudioPlayer.h"
#include "Theme.h"
#include "VoiceModel.h"

namespace {

constexpr int rate = 44100;
// Generous for a loaded machine: a short text renders and plays well within.
constexpr int playbackMs = 60000;

// The monitor of the test server's null sink, as 32-bit floats.
class Recording {
public:
    Recording() {
        m_parec.setStandardOutputFile(m_dir.filePath(QStringLiteral("monitor.raw")));
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("--device=vantrel_null.monitor"), QStringLiteral("--format=float32le"),
                       QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                       QStringLiteral("--latency-msec=20")});
    }
    bool started() { return m_parec.waitForStarted(); }

    // Ends the recording once the sink has had time to play what it holds.
    std::vector<float> finish() {
        QTest::qWait(2500);
        m_parec.terminate();
        m_parec.waitForFinished();
        QFile file(m_dir.filePath(QStringLiteral("monitor.raw")));
        std::vector<float> samples;
        if (!file.open(QIODevice::ReadOnly)) return samples;
        const QByteArray bytes = file.readAll();
        samples.resize(std::size_t(bytes.size()) / sizeof(float));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        return samples;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_parec;
};

struct Spoken {
    std::vector<float> samples;
    bool whole = true;  // played to its end, not cut off by the next SPEAK
};

// Where the recording holds samples from its index from on: the index
// of their first sounding sample and how many samples from there match.
struct Found {
    std::size_t at = 0;
    std::size_t matched = 0;
    std::size_t leadingSilence = 0;
};

std::optional<Found> find(const std::vector<float>& recording, std::size_t from, const std::vector<float>& samples) {
    std::size_t lead = 0;
    while (lead < samples.size() && samples[lead] == 0) ++lead;
    if (lead == samples.size()) return std::nullopt;
    const std::size_t probe = std::min<std::size_t>(256, samples.size() - lead);
    for (std::size_t k = from; k + probe <= recording.size(); ++k) {
        if (!std::equal(samples.begin() + long(lead), samples.begin() + long(lead + probe), recording.begin() + long(k)))
            continue;
        std::size_t matched = probe;
        while (lead + matched < samples.size() && k + matched < recording.size() &&
               recording[k + matched] == samples[lead + matched])
            ++matched;
        return Found{k, matched, lead};
    }
    return std::nullopt;
}

// Every utterance in order; whole ones to their last sample, cut ones for a
// good part and then nothing but silence until the next.
QString check(const std::vector<float>& recording, const std::vector<Spoken>& spoken) {
    std::size_t from = 0;
    std::size_t silentFrom = 0;
    for (std::size_t i = 0; i < spoken.size(); ++i) {
        const auto found = find(recording, from, spoken[i].samples);
        if (!found) return QStringLiteral("utterance %1 of %2 is not in the recording").arg(i + 1).arg(spoken.size());
        for (std::size_t k = silentFrom; k < found->at; ++k) {
            if (recording[k] != 0)
                return QStringLiteral("sound before utterance %1, %2 samples after the last match")
                    .arg(i + 1)
                    .arg(k - silentFrom);
        }
        const std::size_t sounding = spoken[i].samples.size() - found->leadingSilence;
        if (spoken[i].whole && found->matched != sounding)
            return QStringLiteral("utterance %1 breaks off after %2 of its %3 samples")
                .arg(i + 1)
                .arg(found->matched)
                .arg(sounding);
        if (!spoken[i].whole && found->matched < std::size_t(rate / 10))
            return QStringLiteral("cut utterance %1 breaks off after %2 samples").arg(i + 1).arg(found->matched);
        from = silentFrom = found->at + found->matched;
    }
    for (std::size_t k = silentFrom; k < recording.size(); ++k)
        if (recording[k] != 0) return QStringLiteral("sound after the last utterance");
    return {};
}

const QStringList texts = {
    QStringLiteral("Greetings, human."),
    QStringLiteral("One, two, three."),
    QStringLiteral("The quick brown fox."),
    QStringLiteral("Jumps over a lazy dog."),
    QStringLiteral("I am Vantrel."),
    QStringLiteral("A completely synthesized voice."),
    QStringLiteral("Speak again."),
    QStringLiteral("And once more."),
};

const QString longText = QStringLiteral("This sentence keeps the voice talking for a good while. ").repeated(4);

}  // namespace

class tst_EverySpeak : public QObject {
    Q_OBJECT

    VoiceModel* m_model = nullptr;
    std::vector<Spoken> m_spoken;

    void speak(const QString& text) {
        m_model->setText(text);
        m_model->speak();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->player()->isPlaying(), playbackMs);
    }
    // The utterance as rendered, once the rendering is done.
    void keep(bool whole) {
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->rendering(), playbackMs);
        m_spoken.push_back({m_model->lastBuffer().toVector(), whole});
    }

private slots:
    void everyUtteranceIsHeard() {
        VoiceModel model(false, false);
        m_model = &model;
        Recording recording;
        QVERIFY(recording.started());
        QTest::qWait(300);
        for (const QString& text : texts) {
            speak(text);
            keep(true);
            QTRY_VERIFY_WITH_TIMEOUT(!model.player()->isPlaying(), playbackMs);
            QTest::qWait(400);
        }
        // Cut into: the second SPEAK comes once the first is heard.
        for (const QString& text : texts.mid(0, 3)) {
            speak(longText);
            QTRY_VERIFY_WITH_TIMEOUT(model.player()->playheadFrame().value_or(0) > rate / 2, playbackMs);
            keep(false);
            speak(text);
            keep(true);
            QTRY_VERIFY_WITH_TIMEOUT(!model.player()->isPlaying(), playbackMs);
            QTest::qWait(400);
        }
        const QString fault = check(recording.finish(), m_spoken);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    Theme::installStyle();
    tst_EverySpeak test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_everyspeak.moc"
