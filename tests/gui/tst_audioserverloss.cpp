// Playback when the sound server stops taking data or dies mid-buffer (see
// with-pulse.sh, whose sink this test suspends and whose server it kills).
#include <sys/types.h>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

#include "AudioPlayer.h"

namespace {

void killServer() {
    QFile pidFile(qEnvironmentVariable("PULSE_RUNTIME_PATH") + QStringLiteral("/pid"));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t server = pid_t(pidFile.readAll().trimmed().toLong());
    QVERIFY(server > 0);
    QCOMPARE(::kill(server, SIGKILL), 0);
}

}  // namespace

class tst_AudioServerLoss : public QObject {
    Q_OBJECT

private slots:
    // A sink that stops taking data (suspended here) ends the playback
    // within seconds, and the user is told.
    void aStreamThatTakesNoDataIsTold() {
        AudioPlayer player;
        QSignalSpy unheard(&player, &AudioPlayer::unheard);
        player.play(std::vector<float>(60 * 44100, 0.1f));
        QTRY_VERIFY(player.playheadFrame().value_or(0) > 0);
        QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("suspend-sink"),
                                                             QStringLiteral("vantrel_null"), QStringLiteral("1")}),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 10000);
        QCOMPARE(unheard.count(), 1);
        QCOMPARE(unheard[0].first().toString(), QStringLiteral("NO SOUND: THE SOUND SERVER TAKES NO DATA"));
        QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("suspend-sink"),
                                                             QStringLiteral("vantrel_null"), QStringLiteral("0")}),
                 0);
    }

    void playbackEndsWhenTheServerDies() {
        AudioPlayer player;
        QSignalSpy unheard(&player, &AudioPlayer::unheard);
        const std::vector<float> minute(60 * 44100, 0.1f);
        player.play(minute);
        QTRY_VERIFY(player.playheadFrame().value_or(0) > 0);

        killServer();
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
        QVERIFY(!player.playheadFrame());
        QCOMPARE(unheard.count(), 1);
        QCOMPARE(unheard[0].first().toString(), QStringLiteral("NO SOUND: THE SOUND SERVER WENT AWAY"));

        // Without a server the next buffer does not play, nothing hangs, and
        // the user is told.
        player.play(minute);
        QTRY_VERIFY(!player.isPlaying());
        QCOMPARE(unheard.count(), 2);
        QVERIFY(unheard[1].first().toString().startsWith(QStringLiteral("NO SOUND: ")));
        player.stop();
        QVERIFY(!player.isPlaying());
    }
};

QTEST_GUILESS_MAIN(tst_AudioServerLoss)
#include "tst_audioserverloss.moc"
