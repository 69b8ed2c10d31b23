// The oscilloscope while a real playback runs (see with-pulse.sh): it follows
// the playhead at the screen's rate, and once the sound has ended it rests,
// showing the whole utterance again without being redrawn.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "AudioPlayer.h"
#include "PaintCounter.h"
#include "ScopeView.h"
#include "VoiceModel.h"

using namespace vantrel;

class ScopePlaybackTest : public QObject {
    Q_OBJECT

private slots:
    void followsPlaybackThenRests() {
        VoiceModel model(false, false);
        model.setText(QStringLiteral("Hello there, this is a short test of the screen."));
        ScopeView view(&model, model.player());
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        PaintCounter counter;
        view.installEventFilter(&counter);

        model.speak();
        QVERIFY(model.player()->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!model.rendering(), 10000);
        const QImage atRest = [&] {
            // What the screen shows once nothing plays: the whole utterance.
            VoiceModel still(false, false);
            still.setLastBuffer(model.lastBuffer().toVector());
            ScopeView copy(&still, still.player());
            copy.resize(view.size());
            return copy.grab().toImage();
        }();

        QTRY_VERIFY_WITH_TIMEOUT(model.player()->playheadFrame().value_or(0) > 0, 5000);
        counter.paints = 0;
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1000);
        const double rate = counter.paints * 1000.0 / clock.elapsed();
        QVERIFY2(rate > 20 && rate < 70, qPrintable(QString::number(rate)));  // about 60, on a busy machine fewer

        QTRY_VERIFY_WITH_TIMEOUT(!model.player()->isPlaying(), 10000);
        QTest::qWait(100);
        counter.paints = 0;
        QTest::qWait(1000);
        QCOMPARE(counter.paints, 0);
        QCOMPARE(view.grab().toImage(), atRest);
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    ScopePlaybackTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scopeplayback.moc"
