// The window on small screens: on the screen that VANTREL_TEST_SCREEN names
// in device pixels ("1024x600"), scaled as QT_SCALE_FACTOR says, it fits
// at its smallest, and every control and the footer can be brought into
// view by scrolling, none cut and none off to the side.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "ContentView.h"
#include "GuiTestEnvironment.h"
#include "Theme.h"
#include "VantrelApp.h"

namespace {

// The transport row, the slider panel's cells and the footer.
const char* const controls[] = {"speak",   "stop",    "exportWav", "presetMenu", "saveVoice", "PITCH",  "SPEED",
                                "GLIDE",   "VIBRATO", "VIB RATE",  "CHARACTER",  "DRIVE",     "BREATH", "RING MOD",
                                "RING HZ", "FLANGE",  "MONOTONE",  "SIBILANCE",  "harmony",   "footer"};

QSize screenInDevicePixels() {
    const QList<QByteArray> sides = qgetenv("VANTREL_TEST_SCREEN").split('x');
    return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
}

}  // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT

    static QRect available() { return QApplication::primaryScreen()->availableGeometry(); }

    // The window shown at a size, its frame included, and what the frame adds.
    static QMargins showAt(QMainWindow* window, const QSize& frameSize) {
        window->setWindowState(Qt::WindowNoState);
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) qFatal("the window is not shown");
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                               frame.bottom() - inner.bottom());
        window->resize(frameSize.shrunkBy(margins).expandedTo(window->minimumSizeHint()));
        return margins;
    }

private slots:
    // The screen is the one asked for, really scaled.
    void initTestCase() {
        const QSize device = screenInDevicePixels();
        QVERIFY2(device.isValid(), "VANTREL_TEST_SCREEN must name a screen");
        const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble() : 1.0;
        QScreen* screen = QApplication::primaryScreen();
        QCOMPARE(screen->devicePixelRatio(), scale);
        QCOMPARE(screen->geometry().size(), device / scale);
        qInfo("screen %d x %d logical pixels at scale %g", available().width(), available().height(), scale);
    }

    // At its first start the window opens maximized: at the size its layout
    // is drawn for, its title bar would be off the screen.
    void opensMaximizedAtFirstStart() {
        VantrelApp::windowPlace().clear();
        VantrelApp app(std::nullopt);
        QMainWindow* window = app.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->isMaximized());
        QTRY_COMPARE(window->frameGeometry(), available());
    }

    // The smallest window, its frame and menu bar included, fits the screen.
    void smallestWindowFits() {
        VantrelApp app(std::nullopt);  // no update check: tests reach no network
        QMainWindow* window = app.window();
        const QMargins frame = showAt(window, QSize(0, 0));
        QTRY_COMPARE(window->size(), window->minimumSizeHint());
        const QSize smallest = window->minimumSizeHint().grownBy(frame);
        qInfo("smallest window with its frame %d x %d", smallest.width(), smallest.height());
        QVERIFY2(available().size().expandedTo(smallest) == available().size(),
                 qPrintable(QString("%1 x %2").arg(smallest.width()).arg(smallest.height())));
    }

    void everyControlIsReachable_data() {
        QTest::addColumn<bool>("smallest");
        QTest::newRow("filling the screen") << false;
        QTest::newRow("smallest") << true;
    }

    void everyControlIsReachable() {
        QFETCH(bool, smallest);
        VantrelApp app(std::nullopt);  // no update check: tests reach no network
        QMainWindow* window = app.window();
        const QSize target = smallest ? QSize(0, 0) : available().size();
        showAt(window, target);
        if (!smallest) QTRY_COMPARE(window->frameGeometry().size(), target);
        auto* rows = window->findChild<QScrollArea*>("rows");
        QVERIFY(rows);
        QWidget* viewport = rows->viewport();
        // Nothing lies off to the side.
        QTRY_COMPARE(rows->widget()->width(), viewport->width());
        for (const char* name : controls) {
            auto* control = window->findChild<QWidget*>(name);
            QVERIFY2(control && control->isVisible(), name);
            QVERIFY2(control->width() >= control->minimumSizeHint().width(), name);
            rows->ensureWidgetVisible(control, 0, 0);
            QApplication::processEvents();
            const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
            QVERIFY2(viewport->rect().contains(shown), qPrintable(QString("%1 at %2,%3 %4x%5 in a view of %6x%7")
                                                                      .arg(name)
                                                                      .arg(shown.x())
                                                                      .arg(shown.y())
                                                                      .arg(shown.width())
                                                                      .arg(shown.height())
                                                                      .arg(viewport->width())
                                                                      .arg(viewport->height())));
        }
    }
};

int main(int argc, char** argv) {
    GuiTestEnvironment environment;
    // The offscreen platform's one screen, as large as asked.
    const QSize device = screenInDevicePixels();
    QFile config(environment.config.filePath("screen.json"));
    if (!config.open(QIODevice::WriteOnly)) return 1;
    config.write(QString(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,)"
                         R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(device.width())
                     .arg(device.height())
                     .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());
    QApplication app(argc, argv);
    Theme::installStyle();
    SmallScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smallscreen.moc"
