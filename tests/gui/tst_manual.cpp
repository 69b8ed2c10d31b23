// The manual against the window: what it says of the window's smallest size
// and of what the footer shows after an export, asked of the window itself.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "CRTButton.h"
#include "ElidedLabel.h"
#include "GuiTestEnvironment.h"
#include "Theme.h"
#include "VantrelApp.h"
#include "VoiceModel.h"

class ManualTest : public QObject {
    Q_OBJECT

    QString m_manual;

    // The number the manual marks with that id.
    int marked(const QString& id) const {
        const auto match = QRegularExpression(QString(R"(<span id="%1">(\d+)</span>)").arg(id)).match(m_manual);
        if (!match.hasMatch()) qFatal("the manual marks no %s", qPrintable(id));
        return match.captured(1).toInt();
    }

    // Whether the manual quotes a notice as the window wrote it for a file,
    // whatever file the manual's example names.
    bool quotes(const QString& notice, const QString& path) const {
        const qsizetype at = notice.indexOf(path);
        const QString pattern = "<code>" + QRegularExpression::escape(notice.left(at)) + "/[^<]+" +
                                QRegularExpression::escape(notice.mid(at + path.size())) + "</code>";
        return QRegularExpression(pattern).match(m_manual).hasMatch();
    }

private slots:
    void initTestCase() {
        QFile file(VANTREL_MANUAL);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_manual = QString::fromUtf8(file.readAll()).simplified();
    }

    void smallestSize() {
        VantrelApp app(std::nullopt);  // no update check: tests reach no network
        QMainWindow* window = app.window();
        QCOMPARE(marked("minimum-width"), window->minimumSizeHint().width());
        QCOMPARE(marked("minimum-height"), window->minimumSizeHint().height() - window->menuBar()->sizeHint().height());
    }

    // What the footer says when EXPORT WAV writes its file and when it cannot.
    void exportNotices() {
        VantrelApp app(std::nullopt);
        VoiceModel* model = app.model();
        auto* notice = app.window()->findChild<ElidedLabel*>("notice");
        QTemporaryDir out;
        for (const QString& path : {out.filePath("spoken.wav"), QStringLiteral("/dev/full")}) {
            model->chooseSavePath = [path] { return path; };
            const QString before = notice->text();
            app.window()->findChild<CRTButton*>("exportWav")->click();
            QTRY_VERIFY_WITH_TIMEOUT(notice->text() != before, 60000);
            QVERIFY2(quotes(notice->text(), path), qPrintable(notice->text()));
        }
    }
};

int main(int argc, char** argv) {
    GuiTestEnvironment environment;
    QApplication app(argc, argv);
    Theme::installStyle();
    ManualTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_manual.moc"
