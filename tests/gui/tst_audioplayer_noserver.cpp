// Playback with no sound server: nothing plays, nothing is reported.
#include <QSignalSpy>
#include <QTest>

#include "AudioPlayer.h"

// Plays the same short buffer twice on one player and checks that each attempt leaves it idle with
// no playhead, giving its reason through unheard alone.
class tst_AudioPlayerNoServer : public QObject {
    Q_OBJECT

private slots:
    // Qt Test forgets this setting after each test function, so it is made anew before each one.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void playReturnsWithoutPlaying() {
        AudioPlayer player;
        QSignalSpy changes(&player, &AudioPlayer::isPlayingChanged);
        QSignalSpy unheard(&player, &AudioPlayer::unheard);
        const std::vector<float> samples(22050, 0.1f);
        for (int attempt = 0; attempt < 2; ++attempt) {
            player.play(samples);
            QVERIFY(!player.isPlaying());
            QVERIFY(!player.playheadFrame());
        }
        player.stop();
        // Runs the event loop, so that a signal delivered late still reaches the counts below.
        QTest::qWait(100);
        QCOMPARE(changes.count(), 0);
        // Each time the user is told why nothing is heard.
        QCOMPARE(unheard.count(), 2);
        for (const QList<QVariant>& reason : unheard)
            QCOMPARE(reason.first().toString(), QStringLiteral("NO SOUND: NO SOUND SERVER TO PLAY ON"));
    }
};

QTEST_GUILESS_MAIN(tst_AudioPlayerNoServer)
#include "tst_audioplayer_noserver.moc"
