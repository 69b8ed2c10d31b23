// What `vantrel --snapshot` draws, checked on the picture it writes: the
// window as a user sees it (with --preset, the voice chosen in its menu),
// and every text in it readable, at a contrast of at least 4.5:1 against
// what lies behind it (WCAG 2.1 AA for small text).
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "CRTButton.h"
#include "ContentView.h"
#include "ElidedLabel.h"
#include "Engine.h"
#include "GuiTestEnvironment.h"
#include "Snapshot.h"
#include "SpeechService.h"
#include "Theme.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

// WCAG 2.1 relative luminance of an sRGB colour, and the contrast ratio of
// two colours.
double luminance(QRgb colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colours of a text in a part of the picture: behind it, the colour most
// pixels have; the text's own, the pixel that stands out most from that.
struct Measured {
    QRgb foreground = 0;
    QRgb background = 0;
    double ratio = 0;
};

Measured measure(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000];
    Measured m;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), m.background = it.key();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double r = contrast(it.key(), m.background); r > m.ratio) m.ratio = r, m.foreground = it.key();
    return m;
}

}  // namespace

class SnapshotPictureTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The picture `vantrel --snapshot` writes with these further arguments.
    QImage snapshot(const QStringList& arguments) {
        const QString path = m_dir.filePath("shot.png");
        QProcess vantrel;
        vantrel.start(VANTREL_EXE, QStringList{"--snapshot", path} + arguments);
        if (!vantrel.waitForFinished(120000) || vantrel.exitCode() != 0) qFatal("--snapshot failed");
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // The window drawn here the same way, at the same size.
    static QImage drawn(ContentView& view) {
        view.setFixedSize(Snapshot::size);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        return Snapshot::settleAndGrab(view).convertToFormat(QImage::Format_RGB32);
    }

    static void renderLastBuffer(VoiceModel& model) {
        Engine engine;
        model.setLastBuffer(
            SpeechService::renderWhole(engine, model.text(), model.params(), Engine::TooLong::cut).samples);
    }

private slots:
    // With --preset in any case, the menu shows the voice as if the user had
    // chosen it there, and the sliders show its values.
    void presetShowsInTheMenu() {
        VoiceModel model(false, false);
        ContentView view(&model);
        auto* menu = view.findChild<QComboBox*>("presetMenu");
        menu->setCurrentIndex(menu->findText("DEEP THOUGHT"));
        QCOMPARE(view.presetSelection(), std::optional<QString>("DEEP THOUGHT"));
        renderLastBuffer(model);
        const QImage expected = drawn(view);
        QVERIFY(snapshot({"--preset", "deep thought"}) == expected);
        QVERIFY(snapshot({}) != expected);
    }

    // Every text of the picture: labels, the readout, the editor's text, the
    // buttons' and the menus' labels, each measured inside its own widget
    // (inside the outline of the buttons and menus, left of a menu's arrow).
    // STOP, disabled while nothing plays, is left out: the criterion does
    // not apply to a control that cannot be used.
    void textContrast() {
        VoiceModel model(false, false);
        ContentView view(&model);
        renderLastBuffer(model);
        const QImage picture = snapshot({});
        QCOMPARE(drawn(view), picture);  // so the widgets' places are the picture's

        QList<std::pair<QString, QRect>> texts;
        const auto place = [&](const QWidget* widget) {
            return QRect(widget->mapTo(&view, QPoint(0, 0)), widget->size());
        };
        for (const QLabel* label : view.findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()) texts.append({label->text(), place(label)});
        for (const ElidedLabel* label : view.findChildren<ElidedLabel*>())
            if (label->isVisible()) texts.append({label->objectName(), place(label)});
        for (const CRTButton* button : view.findChildren<CRTButton*>())
            if (button->isVisible() && button->isEnabled())
                texts.append({button->text(), place(button).adjusted(4, 4, -4, -4)});
        for (const QComboBox* menu : view.findChildren<QComboBox*>())
            texts.append({menu->currentText(), place(menu).adjusted(4, 4, -24, -4)});
        const auto* editor = view.findChild<QPlainTextEdit*>("editor");
        texts.append({"editor", place(editor->viewport())});

        QVERIFY(texts.size() > 30);
        for (const auto& [name, area] : texts) {
            const Measured m = measure(picture, area);
            qInfo("%-44s text %s on %s: %5.2f:1", qPrintable(name.left(44)), qPrintable(QColor(m.foreground).name()),
                  qPrintable(QColor(m.background).name()), m.ratio);
            QVERIFY2(m.ratio >= 4.5, qPrintable(name));
        }
    }
};

int main(int argc, char** argv) {
    GuiTestEnvironment environment;  // the snapshot, started from here, has no stored text either
    QApplication app(argc, argv);
    Theme::installStyle();
    SnapshotPictureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_snapshotpicture.moc"
