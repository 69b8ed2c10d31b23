// The oscilloscope's column-to-sample picking, its scanlines and what it
// actually draws.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <limits>

#include "AudioPlayer.h"
#include "GuiTestEnvironment.h"
#include "PaintCounter.h"
#include "ScopeView.h"
#include "VoiceModel.h"

using namespace vantrel;

class ScopeViewTest : public QObject {
    Q_OBJECT

private slots:
    void columnSample_data() {
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<qint64>("column");
        QTest::addColumn<qint64>("expected");
        // Ten samples at rest on 400 columns: forty columns per sample.
        QTest::newRow("rest first") << qint64(10) << false << qint64(0) << qint64(0);
        QTest::newRow("rest 39") << qint64(10) << false << qint64(39) << qint64(0);
        QTest::newRow("rest 40") << qint64(10) << false << qint64(40) << qint64(1);
        QTest::newRow("rest last") << qint64(10) << false << qint64(399) << qint64(9);
        // Playhead 0: the left half reads before the buffer.
        QTest::newRow("playing first") << qint64(50000) << true << qint64(0) << qint64(-1024);
        QTest::newRow("playing 199") << qint64(50000) << true << qint64(199) << qint64(-6);
        QTest::newRow("playing 200") << qint64(50000) << true << qint64(200) << qint64(0);
        QTest::newRow("playing last") << qint64(50000) << true << qint64(399) << qint64(1018);
        // Nothing rendered: a single out-of-range index, whatever the player says.
        QTest::newRow("empty playing") << qint64(0) << true << qint64(399) << qint64(0);
    }

    void columnSample() {
        QFETCH(qint64, samples);
        QFETCH(bool, playing);
        QFETCH(qint64, column);
        QFETCH(qint64, expected);
        const auto window = ScopeView::sampleWindow(samples, playing ? std::optional<qint64>(0) : std::nullopt);
        QCOMPARE(ScopeView::columnSample(column, 400, window), expected);
    }

    void scanlines() {
        QCOMPARE(ScopeView::scanlineRows(10), (std::vector<double>{2, 6}));
        QCOMPARE(ScopeView::scanlineRows(2), std::vector<double>{});
    }

    // Nothing rendered: one bright line along the middle, dark glass above.
    void emptyBufferDrawsCentreLine() {
        VoiceModel model(false, false);
        ScopeView view(&model, model.player());
        view.resize(240, 120);
        const QImage image = view.grab().toImage();
        // Column 125 is clear of the graticule; rows 60, 64 and 88 of the scanlines.
        const QColor centre = image.pixelColor(125, 60);
        QVERIFY2(centre.green() > 200 && centre.red() < 150, qPrintable(centre.name()));
        // The glow lights the glass next to the line; far away it stays dark.
        QVERIFY(image.pixelColor(125, 64).green() > image.pixelColor(125, 88).green() + 10);
        QVERIFY(image.pixelColor(125, 88).green() < 40);
    }

    // At rest nothing moves: no redraws until what the screen shows changes,
    // and then one.
    void atRestDrawsOnlyChanges() {
        VoiceModel model(false, false);
        ScopeView view(&model, model.player());
        view.resize(240, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage before = view.grab().toImage();
        PaintCounter counter;
        view.installEventFilter(&counter);
        QTest::qWait(500);
        QCOMPARE(counter.paints, 0);

        model.setLastBuffer(std::vector<float>(100, 0.5f));
        QTRY_COMPARE(counter.paints, 1);
        QTest::qWait(300);
        QCOMPARE(counter.paints, 1);
        QVERIFY(view.grab().toImage() != before);
    }

    // The view is opaque: its rounded corners show the window's background,
    // not whatever lay there before.
    void cornersShowTheBackground() {
        VoiceModel model(false, false);
        ScopeView view(&model, model.player());
        QPalette palette = view.palette();
        palette.setColor(QPalette::Window, QColor(200, 40, 90));
        view.setPalette(palette);
        view.resize(240, 120);
        const QImage image = view.grab().toImage();
        for (const QPoint corner : {QPoint(0, 0), QPoint(239, 0), QPoint(0, 119), QPoint(239, 119)})
            QCOMPARE(image.pixelColor(corner), QColor(200, 40, 90));
        QVERIFY(image.pixelColor(120, 30).green() < 40);  // the glass inside
    }

    // A sample of 0.5 is drawn 0.22 of the height above the centre.
    void sampleValueSetsHeight() {
        VoiceModel model(false, false);
        model.setLastBuffer(std::vector<float>(10, 0.5f));
        ScopeView view(&model, model.player());
        view.resize(200, 100);
        const QImage image = view.grab().toImage();
        QVERIFY(image.pixelColor(103, 28).green() > 200);
        QVERIFY(image.pixelColor(103, 50).green() < 120);
    }

    // Samples no rendering makes: a huge one is drawn off the screen, one
    // that is not a number as silence.
    void wildSamplesStayOffScreen() {
        VoiceModel model(false, false);
        model.setLastBuffer({1e30f, std::numeric_limits<float>::quiet_NaN()});
        ScopeView view(&model, model.player());
        view.resize(200, 120);
        const QImage image = view.grab().toImage();
        QVERIFY(image.pixelColor(40, 68).green() < 40);
        QVERIFY(image.pixelColor(153, 60).green() > 200);
    }
};

int main(int argc, char** argv) {
    GuiTestEnvironment environment;
    QApplication app(argc, argv);
    ScopeViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scopeview.moc"
