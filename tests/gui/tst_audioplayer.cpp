// Playback through a real PulseAudio server (see with-pulse.sh), run both on
// a busy sink and on an idle one, which starts a new stream up to two
// seconds late and reports its end in its own way.
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <numbers>

#include "AudioPlayer.h"

namespace {

constexpr double rate = 44100;

std::vector<float> tone(double seconds) {
    std::vector<float> samples(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.3 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
    return samples;
}

// Streams connected to the server, the keep-alive stream of with-pulse.sh included.
int serverStreams() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    pactl.waitForFinished();
    return int(pactl.readAllStandardOutput().count('\n'));
}

bool near(double value, double expected) { return value >= 0.6 * expected && value <= 1.4 * expected; }

// The longest a sink may take to start a new stream.
constexpr double longestStartLag = 2.5;

// Waits until the playhead moves and returns when, on clock, the buffer's
// first sample was heard.
double heardFrom(const AudioPlayer& player, const QElapsedTimer& clock) {
    QDeadlineTimer deadline(int(longestStartLag * 1000) + 1000);
    while (player.playheadFrame().value_or(0) == 0 && !deadline.hasExpired()) QTest::qWait(5);
    return clock.nsecsElapsed() / 1e9 - double(player.playheadFrame().value_or(0)) / rate;
}

// A buffer cannot have been heard to its end before its length has passed
// since its first sample; once it has, the end comes promptly.
bool endedInTime(const QElapsedTimer& clock, double start, double seconds) {
    const double elapsed = clock.nsecsElapsed() / 1e9;
    return start <= longestStartLag && elapsed >= start + seconds - 0.05 && elapsed <= start + seconds + 0.5;
}

QString timing(const QElapsedTimer& clock, double start) {
    return QStringLiteral("started %1 s, ended %2 s").arg(start).arg(clock.nsecsElapsed() / 1e9);
}

}  // namespace

class tst_AudioPlayer : public QObject {
    Q_OBJECT

    int m_idleStreams = 0;

private slots:
    void initTestCase() { m_idleStreams = serverStreams(); }
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void playsToTheEnd() {
        AudioPlayer player;
        QSignalSpy changes(&player, &AudioPlayer::isPlayingChanged);
        QElapsedTimer clock;
        clock.start();
        const auto samples = SpokenSamples::finishedWith(tone(1.0));
        player.play(samples);
        QVERIFY(player.isPlaying());
        QCOMPARE(changes.count(), 1);
        QVERIFY(samples.use_count() > 1);  // the device reads these very samples, not a copy
        const double start = heardFrom(player, clock);

        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
        QVERIFY2(endedInTime(clock, start, 1.0), qPrintable(timing(clock, start)));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.last().first().toBool(), false);
        QVERIFY(!player.playheadFrame());
        QTRY_COMPARE(serverStreams(), m_idleStreams);  // the stream is released
    }

    void playheadFollowsWhatIsHeard() {
        AudioPlayer player;
        const std::vector<float> samples = tone(2.0);
        QElapsedTimer clock;
        clock.start();
        player.play(samples);
        const double start = heardFrom(player, clock);
        QVERIFY(start <= longestStartLag);

        QTest::qWait(300);
        const qint64 f0 = *player.playheadFrame();
        const double t0 = clock.nsecsElapsed() / 1e9;
        QTest::qWait(800);
        const qint64 f1 = *player.playheadFrame();
        const double t1 = clock.nsecsElapsed() / 1e9;

        QVERIFY2(near((f1 - f0) / (t1 - t0), rate), qPrintable(QString::number((f1 - f0) / (t1 - t0))));
        // Never ahead of the time since play; in step with the time since
        // the first sample was heard.
        QVERIFY2(f1 <= qint64(t1 * rate), qPrintable(QString::number(f1 - t1 * rate)));
        QVERIFY2(std::abs(f1 - (t1 - start) * rate) <= 0.1 * rate,
                 qPrintable(QString::number(f1 - (t1 - start) * rate)));
        QVERIFY(f1 < qint64(samples.size()));
    }

    void stopEndsPlaybackAtOnce() {
        AudioPlayer player;
        QSignalSpy changes(&player, &AudioPlayer::isPlayingChanged);
        player.play(tone(1.0));
        QTRY_VERIFY(player.playheadFrame().value_or(0) > 0);
        player.stop();
        QVERIFY(!player.isPlaying());
        QVERIFY(!player.playheadFrame());
        QTRY_COMPARE(serverStreams(), m_idleStreams);

        QTest::qWait(1200);  // past the end the buffer would have had
        QCOMPARE(changes.count(), 2);
        QVERIFY(!player.isPlaying());

        player.stop();  // while idle: nothing to report
        QCOMPARE(changes.count(), 2);
    }

    void secondPlayReplacesFirst() {
        AudioPlayer player;
        QSignalSpy changes(&player, &AudioPlayer::isPlayingChanged);
        QElapsedTimer clock;
        clock.start();
        player.play(tone(0.3));
        player.play(tone(1.2));
        QCOMPARE(changes.count(), 3);  // on, off for the switch, on again
        QVERIFY(player.isPlaying());
        const double start = heardFrom(player, clock);

        QTest::qWait(700);  // the first buffer would be over by now
        QVERIFY(player.isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
        QVERIFY2(endedInTime(clock, start, 1.2), qPrintable(timing(clock, start)));
        QCOMPARE(changes.count(), 4);
    }

    // A playback that replaces one already heard has a playhead of its own
    // from the first moment: it moves on from 0 within its samples, never
    // from where the one it replaced had come.
    void aNewPlaybackHasItsOwnPlayhead() {
        AudioPlayer player;
        player.play(tone(6.0));
        QTRY_VERIFY_WITH_TIMEOUT(player.playheadFrame().value_or(0) > 1.5 * rate, int(longestStartLag * 1000) + 3000);
        const std::vector<float> second = tone(1.0);
        player.play(second);
        qint64 last = 0;
        QDeadlineTimer deadline(int(longestStartLag * 1000) + 5000);
        while (player.isPlaying() && !deadline.hasExpired()) {
            const std::optional<qint64> frame = player.playheadFrame();
            QVERIFY(frame);
            QVERIFY2(*frame >= last && *frame <= qint64(second.size()),
                     qPrintable(QStringLiteral("%1 after %2").arg(*frame).arg(last)));
            last = *frame;
            QTest::qWait(1);
        }
        QVERIFY(!player.isPlaying());
        QVERIFY(last > 0);
    }
};

QTEST_GUILESS_MAIN(tst_AudioPlayer)
#include "tst_audioplayer.moc"
