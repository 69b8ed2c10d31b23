// One window speaking many times, as a user does: SPEAKs one after another
// with pauses for each to end, SPEAKs that cut into a playback, and
// playbacks whose window is held up for a moment, as on a busy machine. The
// sink's monitor is recorded (see with-pulse.sh: a float sink, so nothing is
// converted) and must hold every utterance, sample for sample, as it was
// rendered: a silent SPEAK or a dropout fails.
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <thread>

#include "AudioPlayer.h"
#include "Theme.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

constexpr int rate = 44100;
// Generous for a loaded machine: a short text renders and plays well within.
constexpr int playbackMs = 60000;

// The monitor of the test server's null sink, as 32-bit floats.
class Recording {
public:
    Recording() {
        m_parec.setStandardOutputFile(path());
        m_parec.start(QStringLiteral("parec"), {QStringLiteral("--device=vantrel_null.monitor"),
                                                QStringLiteral("--format=float32le"), QStringLiteral("--rate=44100"),
                                                QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    }
    // Once the monitor's first samples have come: parec may take a while to
    // connect on a loaded machine, and a SPEAK before that is not recorded.
    bool started() {
        return m_parec.waitForStarted() && QTest::qWaitFor([this] { return QFileInfo(path()).size() > 0; }, 20000);
    }

    // Ends the recording once the sink has had time to play what it holds.
    std::vector<float> finish() {
        QTest::qWait(2500);
        m_parec.terminate();
        m_parec.waitForFinished();
        QFile file(path());
        std::vector<float> samples;
        if (!file.open(QIODevice::ReadOnly)) return samples;
        const QByteArray bytes = file.readAll();
        samples.resize(std::size_t(bytes.size()) / sizeof(float));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        return samples;
    }

private:
    QString path() const { return m_dir.filePath(QStringLiteral("monitor.raw")); }

    QTemporaryDir m_dir;
    QProcess m_parec;
};

struct Spoken {
    std::vector<float> samples;
    bool whole = true;  // played to its end, not cut off by the next SPEAK
};

// Where an utterance stands in the recording: the index of its first
// sounding sample, how many samples from there match, and the silence it
// starts with.
struct Found {
    std::size_t at = 0;
    std::size_t matched = 0;
    std::size_t leadingSilence = 0;
};

// Where the recording holds samples from its index from on: their first
// copy, or a copy that matches to the end and starts within two seconds
// after the first ends. An idle sink mixes ahead and mixes again when a new
// stream comes; its monitor may keep the start of the first mix before the
// whole of the second.
std::optional<Found> find(const std::vector<float>& recording, std::size_t from, const std::vector<float>& samples) {
    std::size_t lead = 0;
    while (lead < samples.size() && samples[lead] == 0) ++lead;
    if (lead == samples.size()) return std::nullopt;
    const std::size_t probe = std::min<std::size_t>(256, samples.size() - lead);
    std::optional<Found> first;
    for (std::size_t k = from; k + probe <= recording.size(); ++k) {
        if (first && k > first->at + first->matched + 2 * rate) break;
        if (!std::equal(samples.begin() + long(lead), samples.begin() + long(lead + probe),
                        recording.begin() + long(k)))
            continue;
        std::size_t matched = probe;
        while (lead + matched < samples.size() && k + matched < recording.size() &&
               recording[k + matched] == samples[lead + matched])
            ++matched;
        if (lead + matched == samples.size()) return Found{k, matched, lead};
        if (!first) first = Found{k, matched, lead};
    }
    return first;
}

// Whether the recording from index at holds nothing but silence and pieces
// of the utterances given (null for none): a sound server that had mixed a
// stream ahead of time takes it back when the stream goes or when a new one
// comes, and an idle sink's monitor may keep some of the first mix.
bool silentButFor(const std::vector<float>& recording, std::size_t at, std::size_t end,
                  std::initializer_list<const Spoken*> pieces) {
    for (std::size_t k = at; k < end; ++k) {
        if (recording[k] == 0) continue;
        const std::size_t piece = std::min<std::size_t>(64, end - k);
        bool known = false;
        for (const Spoken* source : pieces) {
            if (!source) continue;
            const auto where = std::search(source->samples.begin(), source->samples.end(), recording.begin() + long(k),
                                           recording.begin() + long(k + piece));
            if (where == source->samples.end()) continue;
            std::size_t j = std::size_t(where - source->samples.begin());
            while (k < end && j < source->samples.size() && recording[k] == source->samples[j]) ++k, ++j;
            --k;
            known = true;
            break;
        }
        if (!known) return false;
    }
    return true;
}

// Every utterance in order; whole ones to their last sample, cut ones for a
// good part, and between them silence.
QString check(const std::vector<float>& recording, const std::vector<Spoken>& spoken) {
    std::size_t from = 0;
    std::size_t silentFrom = 0;
    for (std::size_t i = 0; i < spoken.size(); ++i) {
        const auto found = find(recording, from, spoken[i].samples);
        if (!found) return QStringLiteral("utterance %1 of %2 is not in the recording").arg(i + 1).arg(spoken.size());
        const Spoken* cut = i > 0 && !spoken[i - 1].whole ? &spoken[i - 1] : nullptr;
        if (!silentButFor(recording, silentFrom, found->at, {cut, &spoken[i]}))
            return QStringLiteral("sound between utterances %1 and %2").arg(i).arg(i + 1);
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
    if (!silentButFor(recording, silentFrom, recording.size(), {}))
        return QStringLiteral("sound after the last utterance");
    return {};
}

const QStringList texts = {
    QStringLiteral("Greetings, human."),    QStringLiteral("One, two, three."),
    QStringLiteral("The quick brown fox."), QStringLiteral("Jumps over a lazy dog."),
    QStringLiteral("I am Vantrel."),        QStringLiteral("A completely synthesized voice."),
    QStringLiteral("Speak again."),         QStringLiteral("And once more."),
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
        // Held up: the window's thread gets no time for a while, as when the
        // machine is busy; the sound server plays on from what it holds.
        for (const QString& text : texts.mid(3, 2)) {
            speak(text);
            QTRY_VERIFY_WITH_TIMEOUT(model.player()->playheadFrame().value_or(0) > rate / 5, playbackMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
