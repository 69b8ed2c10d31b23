// The main window and its save sheet, driven through their real widgets.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "CRTButton.h"
#include "ContentView.h"
#include "ElidedLabel.h"
#include "GuiTestEnvironment.h"
#include "ParamSlider.h"
#include "Pixels.h"
#include "Presets.h"
#include "SaveSheet.h"
#include "ShortcutHint.h"
#include "TextEditor.h"
#include "Theme.h"
#include "ValueSlider.h"
#include "VoiceModel.h"
#include "WindowUnderTest.h"

using namespace vantrel;

namespace {

const char* const sliderLabels[] = {"PITCH",  "SPEED",    "GLIDE",   "VIBRATO", "VIB RATE", "CHARACTER", "DRIVE",
                                    "BREATH", "RING MOD", "RING HZ", "FLANGE",  "MONOTONE", "SIBILANCE"};

SynthParams stock(const char* name) { return *Presets::findStock(name); }

// Where a slider's handle is drawn: the middle of the columns that hold its
// phosphor outline, found in a picture of the slider.
double handleCentre(QWidget* slider) {
    const QImage image = slider->grab().toImage();
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (near(image.copy(x, 0, 1, image.height()), Theme::phosphor(), 60) > 0) {
            first = std::min(first, x);
            last = x;
        }
    if (last < 0) qFatal("no handle drawn");
    return (first + last) / 2.0;
}

// The mouse wheel over the middle of a slider, by delta eighths of a degree
// (120: one notch).
void turnWheel(QWidget* slider, int delta) {
    const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
    QWheelEvent wheel(at, slider->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
}

struct Window : WindowUnderTest {
    ParamSlider* slider(const char* label) const { return child<ParamSlider>(label); }
    // The model's value of the parameter whose slider has that label.
    double parameter(const QString& label) const {
        for (const ParamInfo& info : VoiceParameters::table)
            if (info.field && QString::fromUtf8(info.label.data(), qsizetype(info.label.size())) == label)
                return model.params().*info.field;
        qFatal("no slider %s", qPrintable(label));
    }

    SaveSheet* openSheet() const {
        child<CRTButton>("saveVoice")->click();
        auto* sheet = view.findChild<SaveSheet*>();
        if (!sheet || !sheet->isVisible()) qFatal("save sheet not shown");
        return sheet;
    }
};

// Answers every request with one update manifest.
class ManifestServer : public QTcpServer {
public:
    explicit ManifestServer(QByteArray body) : m_body(std::move(body)) {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                    "Content-Length: " +
                    QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/updates/vantrel.json").arg(serverPort())); }

private:
    QByteArray m_body;
};

// A window whose model has learnt of a newer version from a local server.
struct WindowWithUpdate {
    ManifestServer server{"{\"version\": \"9.0.0\", \"url\": \"https://vantrel.example/get\"}"};
    VoiceModel model{true, false, nullptr, server.url()};
    ContentView view{&model};

    WindowWithUpdate() {
        view.resize(820, 760);
        view.show();
    }
};

}  // namespace

class ContentViewTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithoutSelectionEvenOnAPresetVoice() {
        Window w;
        QCOMPARE(w.model.params(), stock("CLASSIC"));
        QCOMPARE(w.presetMenu()->currentText(), QString("PRESET"));
        QCOMPARE(w.view.presetSelection(), std::nullopt);
    }

    void defaultValueTexts() {
        Window w;
        const char* const expected[] = {"110HZ", "1.00X", "0.050S", "0.020", "5.5HZ", "1.00", "1.5",
                                        "0.00",  "0.00",  "40HZ",   "0.00",  "0.00",  "0.50"};
        for (int i = 0; i < 13; ++i)
            QCOMPARE(w.slider(sliderLabels[i])->findChild<QLabel*>("value")->text(), QString(expected[i]));
    }

    // Stored values far outside the sliders' ranges are written out in
    // full; the expected digits are Python's format(value, ".Nf").
    void valueTextOfHostileValues_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("1e64") << 1e64 << "%.0fHZ"
                              << "10000000000000000213204190094543968723012578712679649467743338496HZ";
        QTest::newRow("largest double")
            << 1.7976931348623157e308 << "%.3fS"
            << "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586327668781715"
               "4045895351438246423432132688946418276846754670353751698604991057655128207624549009038932894407586850845"
               "5133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368"
               ".000S";
        QTest::newRow("negative") << -2.5 << "%.2fX"
                                  << "-2.50X";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "%.1f"
                                  << "inf";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "%.2f"
                                      << "nan";
    }

    void valueTextOfHostileValues() {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(ParamSlider::formatValue(format.toUtf8().constData(), value), text);
        // And through the window, from a stored voice.
        Window w;
        SynthParams params;
        params.glide = value;
        w.model.setParams(params);
        QCOMPARE(w.slider("GLIDE")->findChild<QLabel*>("value")->text(), ParamSlider::formatValue("%.3fS", value));
    }

    // Each slider spans its parameter's range and moves that parameter alone.
    void eachSliderMovesItsOwnParameter_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        const struct {
            const char *label, *key;
            double minimum, maximum;
        } rows[] = {
            {"PITCH", "pitch", 55, 330},      {"SPEED", "speed", 0.5, 2},     {"GLIDE", "glide", 0.01, 0.25},
            {"VIBRATO", "vibDepth", 0, 0.12}, {"VIB RATE", "vibRate", 2, 30}, {"CHARACTER", "character", 0.7, 1.4},
            {"DRIVE", "drive", 1, 6},         {"BREATH", "breath", 0, 1},     {"RING MOD", "ringMod", 0, 1},
            {"RING HZ", "ringHz", 15, 100},   {"FLANGE", "flange", 0, 1},     {"MONOTONE", "flat", 0, 1},
            {"SIBILANCE", "sibilance", 0, 1}};
        for (const auto& row : rows) QTest::newRow(row.label) << row.label << row.key << row.minimum << row.maximum;
    }
    void eachSliderMovesItsOwnParameter() {
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        Window w;
        auto* slider = w.slider(qPrintable(label))->slider();
        QCOMPARE(slider->minimum(), minimum);
        QCOMPARE(slider->maximum(), maximum);
        const QByteArray before = QByteArray::fromStdString(encodeParams(w.model.params()));
        slider->moveTo(maximum);
        auto expected = nlohmann::json::parse(before.toStdString());
        expected[key.toStdString()] = maximum;
        QCOMPARE(QByteArray::fromStdString(nlohmann::json::parse(encodeParams(w.model.params())).dump()),
                 QByteArray::fromStdString(expected.dump()));
    }

    // A click on the groove puts the handle under the pointer, its value
    // where the handle then stands between its two ends; at the ends of the
    // groove, the ends of the range. The platform would step a page.
    void clickOnTheGrooveJumpsThere_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("at");  // where along the slider's width
        QTest::newRow("pitch, a fifth") << "PITCH" << 0.2;
        QTest::newRow("breath, four fifths") << "BREATH" << 0.8;
        QTest::newRow("glide, the middle") << "GLIDE" << 0.5;
        QTest::newRow("speed, the left end") << "SPEED" << 0.0;
        QTest::newRow("vibrato, the right end") << "VIBRATO" << 1.0;
    }
    void clickOnTheGrooveJumpsThere() {
        QFETCH(QString, label);
        QFETCH(double, at);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.view));
        ValueSlider* slider = w.slider(qPrintable(label))->slider();
        const double low = slider->minimum(), high = slider->maximum();
        // Both ends' handle centres, seen with the slider there.
        slider->moveTo(low);
        const double left = handleCentre(slider);
        slider->moveTo(high);
        const double right = handleCentre(slider);
        slider->moveTo(at < 0.5 ? high : low);  // far from where the click goes
        const double before = slider->value();

        const int x = std::clamp(int(at * slider->width()), 0, slider->width() - 1);
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
        if (at == 0.0) QCOMPARE(slider->value(), low);
        if (at == 1.0) QCOMPARE(slider->value(), high);
        if (at == 0.0 || at == 1.0) return;
        const double centre = handleCentre(slider);
        QVERIFY2(std::abs(centre - x) <= 1.5, qPrintable(QString("handle at %1, click at %2").arg(centre).arg(x)));
        const double pixel = (high - low) / (right - left);
        const double expected = low + (centre - left) * pixel;
        QVERIFY2(std::abs(slider->value() - expected) <= 1.5 * pixel,
                 qPrintable(QString("%1, expected %2").arg(slider->value()).arg(expected)));
        QVERIFY(std::abs(slider->value() - before) > (high - low) / 10);
        QCOMPARE(w.parameter(label), slider->value());
    }

    // A touchpad scrolls in bits of a wheel notch: each still moves the
    // slider a whole grid step (0.01 for BREATH), never leaving it stuck.
    void aBitOfAWheelNotchMovesAStep() {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.view));
        ValueSlider* slider = w.slider("BREATH")->slider();
        slider->moveTo(0.5);
        for (const int delta : {12, 12, -12}) turnWheel(slider, delta);
        QVERIFY2(std::abs(slider->value() - 0.51) < 1e-9, qPrintable(QString::number(slider->value())));
    }

    // After a drag leaves a slider between two points of its grid (the last
    // digit its value shows), a key moves it to the next grid point in its
    // direction, a page or a notch of the mouse wheel (three steps) to a grid
    // point too; the grid is written by hand. key 0: a wheel notch, up for
    // steps above 0.
    void keysStepOnTheGridAfterADrag_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("grid");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("steps");  // grid points moved over, counting the one it lands on
        QTest::newRow("breath, right") << "BREATH" << 0.01 << int(Qt::Key_Right) << 1;
        QTest::newRow("breath, left") << "BREATH" << 0.01 << int(Qt::Key_Left) << -1;
        QTest::newRow("pitch, up") << "PITCH" << 1.0 << int(Qt::Key_Up) << 1;
        QTest::newRow("vib rate, right") << "VIB RATE" << 0.1 << int(Qt::Key_Right) << 1;
        QTest::newRow("glide, page up") << "GLIDE" << 0.001 << int(Qt::Key_PageUp) << 10;
        QTest::newRow("speed, page down") << "SPEED" << 0.01 << int(Qt::Key_PageDown) << -10;
        QTest::newRow("breath, wheel up") << "BREATH" << 0.01 << 0 << 3;
        QTest::newRow("pitch, wheel down") << "PITCH" << 1.0 << 0 << -3;
    }
    void keysStepOnTheGridAfterADrag() {
        QFETCH(QString, label);
        QFETCH(double, grid);
        QFETCH(int, key);
        QFETCH(int, steps);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.view));
        ParamSlider* cell = w.slider(qPrintable(label));
        ValueSlider* slider = cell->slider();
        slider->moveTo((slider->minimum() + slider->maximum()) / 2);
        const auto offGrid = [&] {
            const double points = slider->value() / grid;
            return std::abs(points - std::round(points)) > 0.05;
        };
        // Drag the handle a pixel further at a time until it rests between
        // two grid points.
        const QPoint start(qRound(handleCentre(slider)), slider->height() / 2);
        for (int dx = 3; dx < 20 && !offGrid(); ++dx) {
            QTest::mousePress(slider, Qt::LeftButton, {}, start);
            QTest::mouseMove(slider, start + QPoint(dx, 0));
            QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(dx, 0));
        }
        QVERIFY2(offGrid(), qPrintable(QString::number(slider->value())));
        const double dragged = slider->value();
        QCOMPARE(w.parameter(label), dragged);

        const auto press = [&] {
            if (key != 0) {
                QTest::keyClick(slider, Qt::Key(key));
                return;
            }
            turnWheel(slider, steps > 0 ? 120 : -120);
        };
        press();
        const double points = steps > 0 ? std::floor(dragged / grid) + steps : std::ceil(dragged / grid) + steps;
        QVERIFY2(
            std::abs(slider->value() - points * grid) < grid * 1e-6,
            qPrintable(QString("from %1 to %2, expected %3").arg(dragged).arg(slider->value()).arg(points * grid)));
        QCOMPARE(w.parameter(label), slider->value());
        const int decimals = int(std::lround(-std::log10(grid)));
        QVERIFY2(cell->valueText().startsWith(QString::number(points * grid, 'f', decimals)),
                 qPrintable(cell->valueText()));
        // On the grid, the next key goes one grid step.
        press();
        const double next = points + (steps > 0 ? 1 : -1) * std::abs(steps);
        QVERIFY2(std::abs(slider->value() - next * grid) < grid * 1e-6,
                 qPrintable(QString("%1, expected %2").arg(slider->value()).arg(next * grid)));
    }

    // Every slider's cell, and the harmony menu's, says what it changes,
    // in a tooltip that the slider itself shows.
    void tooltipsSayWhatEachChanges_data() {
        QTest::addColumn<QString>("control");  // a slider's label, or the harmony menu's name
        QTest::addColumn<QString>("word");     // that the tooltip must hold
        QTest::newRow("pitch") << "PITCH"
                               << "pitch";
        QTest::newRow("speed") << "SPEED"
                               << "rate";
        QTest::newRow("breath") << "BREATH"
                                << "breathy";
        QTest::newRow("ring hz") << "RING HZ"
                                 << "ring modulator";
        QTest::newRow("monotone") << "MONOTONE"
                                  << "intonation";
        QTest::newRow("harmony") << "harmony"
                                 << "voices";
    }
    void tooltipsSayWhatEachChanges() {
        QFETCH(QString, control);
        QFETCH(QString, word);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.view));
        auto* cell = w.view.findChild<ParamSlider*>(control);
        QWidget* target = cell ? static_cast<QWidget*>(cell->slider()) : w.child<QComboBox>(qPrintable(control));
        QHelpEvent help(QEvent::ToolTip, target->rect().center(), target->mapToGlobal(target->rect().center()));
        QApplication::sendEvent(target, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(word, Qt::CaseInsensitive), qPrintable(QToolTip::text()));
        QToolTip::hideText();
    }

    void everySliderHasItsOwnTooltip() {
        Window w;
        QSet<QString> tips;
        for (const char* label : sliderLabels) {
            const QString tip = w.slider(label)->toolTip();
            QVERIFY2(tip.size() > 10, label);
            tips.insert(tip);
        }
        QCOMPARE(tips.size(), qsizetype(std::size(sliderLabels)));
    }

    void choosingAPresetLoadsAllValuesAndStays() {
        Window w;
        w.choose("DEEP THOUGHT");
        const SynthParams deep = stock("DEEP THOUGHT");
        QCOMPARE(w.model.params(), deep);
        QCOMPARE(w.presetMenu()->currentText(), QString("DEEP THOUGHT"));
        QCOMPARE(w.view.presetSelection(), std::optional<QString>("DEEP THOUGHT"));
        QCOMPARE(w.slider("PITCH")->findChild<QLabel*>("value")->text(), QString("72HZ"));
        QCOMPARE(w.slider("CHARACTER")->findChild<QLabel*>("value")->text(), QString("0.82"));

        w.choose("CHOIR");
        QCOMPARE(w.child<QComboBox>("harmony")->currentText(), QString("MAJOR"));
        QCOMPARE(w.model.params(), stock("CHOIR"));
    }

    void nudgingASliderReturnsToPreset() {
        Window w;
        w.choose("DEEP THOUGHT");
        QSlider* speed = w.slider("SPEED")->slider();
        speed->setValue(speed->value() + 1);
        QCOMPARE(w.presetMenu()->currentText(), QString("PRESET"));
        QCOMPARE(w.view.presetSelection(), std::nullopt);
        SynthParams nudged = stock("DEEP THOUGHT");
        QVERIFY(w.model.params().speed > nudged.speed);
        nudged.speed = w.model.params().speed;
        QCOMPARE(w.model.params(), nudged);
    }

    void syncingSlidersWritesNothingBack() {
        Window w;
        SynthParams odd;
        odd.glide = 0.0123456789;  // between two slider steps
        QSignalSpy changes(&w.model, &VoiceModel::paramsChanged);
        w.model.setParams(odd);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(w.model.params().glide, 0.0123456789);
    }

    void choosingPresetEntryChangesNothing() {
        Window w;
        w.choose("SPRITE");
        QSignalSpy changes(&w.model, &VoiceModel::paramsChanged);
        w.presetMenu()->setCurrentIndex(0);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(w.model.params(), stock("SPRITE"));
        QCOMPARE(w.view.presetSelection(), std::nullopt);
    }

    void saveHints_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("savable");
        QTest::newRow("empty") << ""
                               << "NAME IT, THEN PRESS SAVE" << false;
        QTest::newRow("blank") << " \t "
                               << "NAME IT, THEN PRESS SAVE" << false;
        QTest::newRow("stock") << "  classic "
                               << "A STOCK VOICE HAS THAT NAME" << false;
        QTest::newRow("new") << "my voice"
                             << "SAVES AS MY VOICE" << true;
        QTest::newRow("inner blanks") << "a  b"
                                      << "SAVES AS A  B" << true;
        QTest::newRow("existing") << "Robot"
                                  << "REPLACES YOUR VOICE ROBOT" << true;
        QTest::newRow("like existing") << "Ro Bot"
                                       << "TOO LIKE YOUR VOICE ROBOT" << false;
        QTest::newRow("like stock") << "deep  thought"
                                    << "TOO LIKE THE STOCK VOICE DEEP THOUGHT" << false;
        QTest::newRow("star") << "\u2605 x"
                              << "A NAME CANNOT START WITH \u2605" << false;
        QTest::newRow("too long") << QString(41, 'x') << "AT MOST 40 CHARACTERS" << false;
    }

    void saveHints() {
        QFETCH(QString, typed);
        QFETCH(QString, hint);
        QFETCH(bool, savable);
        Window w;
        w.model.saveCustomPreset("robot");
        SaveSheet* sheet = w.openSheet();
        QCOMPARE(sheet->findChild<ElidedLabel*>("hint")->text(), QString("NAME IT, THEN PRESS SAVE"));
        sheet->findChild<QLineEdit*>("name")->insert(typed);  // as typed or pasted; keys cannot type a star
        QCOMPARE(sheet->findChild<ElidedLabel*>("hint")->text(), hint);
        auto* save = sheet->findChild<CRTButton*>("save");
        QCOMPARE(save->isEnabled(), savable);
        QCOMPARE(save->opacity(), savable ? 1.0 : 0.4);
    }

    // A saved name too long for the menu is cut short there with an
    // ellipsis; its tooltip has it whole.
    void longNamesAreElidedInTheMenu() {
        Window w;
        const QString name = QString("W").repeated(40);
        w.model.saveCustomPreset(name);
        const int entry = w.presetMenu()->findData(name);
        QVERIFY(entry > 0);
        QVERIFY(w.presetMenu()->itemText(entry).endsWith(QChar(0x2026)));
        QVERIFY(w.presetMenu()->itemText(entry).size() < name.size());
        QCOMPARE(w.presetMenu()->itemData(entry, Qt::ToolTipRole).toString(), "\u2605 " + name);
    }

    void returnSavesAndSelects() {
        Window w;
        w.choose("ORACLE");
        SaveSheet* sheet = w.openSheet();
        auto* field = sheet->findChild<QLineEdit*>("name");
        QTest::keyClicks(field, "my voice");
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(w.model.customPresets().at("MY VOICE"), stock("ORACLE"));
        QCOMPARE(w.presetMenu()->currentText(), QString("\u2605 MY VOICE"));
        QCOMPARE(w.model.params(), stock("ORACLE"));
        QVERIFY(w.child<CRTButton>("delete")->isVisible());
    }

    void returnWithoutASavableNameKeepsTheSheet() {
        Window w;
        SaveSheet* sheet = w.openSheet();
        auto* field = sheet->findChild<QLineEdit*>("name");
        QTest::keyClicks(field, "drone");
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(sheet->isVisible());
        QVERIFY(w.model.customPresets().empty());
    }

    void escapeCancels() {
        Window w;
        w.choose("MICRO");
        SaveSheet* sheet = w.openSheet();
        auto* field = sheet->findChild<QLineEdit*>("name");
        QTest::keyClicks(field, "kept");
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!sheet->isVisible());
        QVERIFY(w.model.customPresets().empty());
        QCOMPARE(w.view.presetSelection(), std::optional<QString>("MICRO"));
        // The next SAVE VOICE starts from an empty name.
        QVERIFY(w.openSheet()->findChild<QLineEdit*>("name")->text().isEmpty());
    }

    // The sheet belongs to the window: no window of its own, a fixed size
    // whatever the window does, and nothing else in the window reacts while
    // it is open.
    void sheetIsAttachedAndModal() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.view));
        SaveSheet* sheet = w.openSheet();
        QVERIFY(!sheet->isWindow());
        QCOMPARE(sheet->window(), &w.view);
        QWidget* panel = sheet->panel();
        const QSize size = panel->size();
        QCOMPARE(size.width(), 340);
        QCOMPARE(panel->minimumSize(), panel->maximumSize());
        w.view.resize(1240, 880);
        QTRY_COMPARE(sheet->geometry(), w.view.rect());
        QCOMPARE(panel->size(), size);
        QCOMPARE(panel->geometry().center().x(), w.view.rect().center().x());

        auto* field = sheet->findChild<QLineEdit*>("name");
        QVERIFY(field->hasFocus());
        QSignalSpy spoken(&w.model, &VoiceModel::lastBufferChanged);
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!w.model.rendering());
        // A click where SPEAK shows through the backdrop, as the window gets it.
        auto* speak = w.child<CRTButton>("speak");
        QTest::mouseClick(w.view.windowHandle(), Qt::LeftButton, {}, speak->mapTo(&w.view, speak->rect().center()));
        QVERIFY(!w.model.rendering());
        QCOMPARE(spoken.count(), 0);
        QVERIFY(sheet->isVisible());
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!sheet->isVisible());
        QTest::keyClick(w.child<TextEditor>("editor"), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(spoken.count() >= 1);  // once when it starts, again when all is rendered
    }

    void deleteOnlyForACustomVoice() {
        Window w;
        w.model.saveCustomPreset("zed");
        w.model.saveCustomPreset("alpha");
        auto* remove = w.child<CRTButton>("delete");
        QVERIFY(!remove->isVisible());
        w.choose("WHISPER");
        QVERIFY(!remove->isVisible());

        // Stock voices, a separator, then the custom ones in name order.
        QComboBox* menu = w.presetMenu();
        QCOMPARE(menu->count(), 1 + 12 + 1 + 2);
        QCOMPARE(menu->itemText(14), QString("\u2605 ALPHA"));
        QCOMPARE(menu->itemText(15), QString("\u2605 ZED"));

        w.choose("\u2605 ZED");
        QVERIFY(remove->isVisible());
        const SynthParams before = w.model.params();
        // DELETE asks first; Cancel, the default, keeps the voice.
        QStringList asked;
        bool answer = false;
        w.view.confirmDelete = [&](const QString& name) {
            asked << name;
            return answer;
        };
        remove->click();
        QCOMPARE(asked, QStringList{"ZED"});
        QVERIFY(w.model.customPresets().count("ZED"));
        QVERIFY(remove->isVisible());
        answer = true;
        remove->click();
        QVERIFY(!w.model.customPresets().count("ZED"));
        QCOMPARE(w.view.presetSelection(), std::nullopt);
        QCOMPARE(menu->currentText(), QString("PRESET"));
        QCOMPARE(w.model.params(), before);
        QVERIFY(!remove->isVisible());
        QCOMPARE(menu->findText("\u2605 ZED"), -1);
    }

    // The question DELETE asks names the voice, and Return or Escape
    // answer it with Cancel.
    void deleteQuestionDefaultsToCancel() {
        const auto box = ContentView::deleteQuestion(QStringLiteral("ZED"), nullptr);
        QVERIFY(box->text().contains("ZED"));
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
        QTimer::singleShot(0, box.get(), [&] { QTest::keyClick(box.get(), Qt::Key_Return); });
        QCOMPARE(box->exec(), int(QMessageBox::Cancel));
    }

    // From the smallest width up, with DELETE shown: the transport's controls
    // never overlap and stay inside the padding; the narrowest window puts
    // the voice's menu and buttons on a row of their own, the snapshot's
    // width holds them all on one.
    void transportRowFitsEveryWidth() {
        Window w;
        w.model.saveCustomPreset("a long voice name");
        w.choose("\u2605 A LONG VOICE NAME");
        QTRY_VERIFY(w.child<CRTButton>("delete")->isVisible());
        const char* const names[] = {"speak", "stop", "exportWav", "presetMenu", "saveVoice", "delete"};
        const auto rows = [&] {
            return w.child<QWidget>("speak")->geometry().bottom() < w.child<QWidget>("presetMenu")->y() ? 2 : 1;
        };
        for (int width = ContentView::minimumWidth; width <= 1400; width += 20) {
            w.view.resize(width, 880);
            QApplication::processEvents();
            const QString at = QString(" at %1").arg(width);
            QList<QRect> boxes;
            for (const char* name : names) {
                const QRect box = w.child<QWidget>(name)->geometry();
                QVERIFY2(box.left() >= 22 && box.right() < width - 22, qPrintable(name + at));
                for (const QRect& other : boxes) QVERIFY2(!box.intersects(other), qPrintable(name + at));
                boxes << box;
            }
            if (width == ContentView::minimumWidth) QCOMPARE(rows(), 2);
        }
        w.view.resize(1240, 880);
        QTRY_COMPARE(rows(), 1);
        QCOMPARE(w.presetMenu()->width(), 180);
    }

    // The return sign of the hint is drawn as tall as the capitals beside
    // it, not as a font's tiny mark.
    void hintDrawsTheReturnSign() {
        Window w;
        w.view.resize(1240, 880);
        auto* hint = w.child<ShortcutHint>("hint");
        QTRY_VERIFY(hint->isShown());
        const QImage image = hint->grab().toImage();
        const QFontMetrics metrics = hint->fontMetrics();
        const int left = hint->width() - hint->fullWidth() + metrics.horizontalAdvance("CTRL+");
        const int cell = metrics.horizontalAdvance('M');
        const int baseline = (hint->height() - metrics.height()) / 2 + metrics.ascent();
        const auto inked = [&](int from, int to) {
            int rows = 0;
            for (int y = baseline - metrics.capHeight(); y < baseline; ++y) {
                bool ink = false;
                for (int x = from; x < to; ++x) ink |= qGreen(image.pixel(x, y)) > 60;
                rows += ink;
            }
            return rows;
        };
        QVERIFY2(inked(left, left + cell) >= metrics.capHeight() * 2 / 3,
                 qPrintable(QString("%1 of %2 rows").arg(inked(left, left + cell)).arg(metrics.capHeight())));
    }

    // From the smallest width up, with DELETE shown: no label is ever cut,
    // and the hint shows only while every button has its full room.
    void hintGivesWayBeforeALabelIsCut() {
        Window w;
        w.model.saveCustomPreset("mine");
        w.choose("\u2605 MINE");
        auto* hint = w.child<ShortcutHint>("hint");
        bool hintSeen = false;
        for (int width = ContentView::minimumWidth; width <= 1400; width += 20) {
            w.view.resize(width, 880);
            QApplication::processEvents();
            bool full = true;
            for (const char* name : {"speak", "stop", "exportWav", "saveVoice", "delete"}) {
                auto* button = w.child<CRTButton>(name);
                QVERIFY2(button->width() >= CRTButtonStyle::tightSizeFor(button->text()).width(),
                         qPrintable(QString("%1 cut at %2").arg(name).arg(width)));
                full &= button->width() >= button->sizeHint().width();
            }
            if (!full) QVERIFY2(!hint->isShown(), qPrintable(QString("hint shown at %1").arg(width)));
            hintSeen |= hint->isShown();
        }
        QVERIFY(hintSeen);
    }

    void ctrlReturnInTheEditorSpeaks() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.view));
        auto* editor = w.child<QPlainTextEdit>("editor");
        editor->setFocus();
        QTest::keyClicks(editor, " Hello");
        QSignalSpy spoken(&w.model, &VoiceModel::lastBufferChanged);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(spoken.count() >= 1);  // once when it starts, again when all is rendered
        QTRY_VERIFY_WITH_TIMEOUT(!w.model.rendering(), 60000);
        QVERIFY(!w.model.lastBuffer().empty());
        QVERIFY(!editor->toPlainText().contains('\n'));
        QCOMPARE(w.model.text(), editor->toPlainText());
    }

    // The stored text comes back as it was, whatever the editor's document
    // makes of its separators and spaces, and an edit changes only itself.
    void editorKeepsTheTextAsTyped() {
        Window w;
        const QString stored = QStringLiteral("a\u00A0b\u2028c\u2029d\r\ne\tf");
        w.model.setText(stored);
        auto* editor = w.child<TextEditor>("editor");
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, "!");
        QCOMPARE(w.model.text(), stored + "!");
        editor->moveCursor(QTextCursor::Start);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w.model.text(), "\n" + stored.mid(1) + "!");
        // Joining the lines around the "\r\n" takes both of its characters.
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(8);  // before the "e": "\r\n" is one place in the document
        editor->setTextCursor(cursor);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(w.model.text(), "\n\u00A0b\u2028c\u2029de\tf!");
        QTest::keyClicks(editor, "X");
        QCOMPARE(w.model.text(), "\n\u00A0b\u2028c\u2029dXe\tf!");
    }

    // The control with the keyboard focus shows it: a bright ring inside a
    // button's outline, the editor's outline brighter.
    void focusShows() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.view));
        auto* button = w.child<CRTButton>("exportWav");
        const QImage before = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        const QImage focused = button->grab().toImage();
        // Just inside the outline, half way down: the ring, in phosphor.
        const QPoint ring(1, button->height() / 2);
        QCOMPARE(focused.pixel(ring), Theme::phosphor().rgb());
        QCOMPARE(before.pixel(ring), Theme::panelColor().rgb());

        auto* editor = w.child<TextEditor>("editor");
        QWidget* panel = editor->parentWidget();
        const QPoint edge(panel->width() / 2, 0);
        const QRgb unfocused = panel->grab().toImage().pixel(edge);
        editor->setFocus(Qt::TabFocusReason);
        QVERIFY(panel->grab().toImage().pixel(edge) != unfocused);
    }

    // Tab moves on instead of typing; Ctrl+Tab types one.
    void tabLeavesTheEditor() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.view));
        auto* editor = w.child<TextEditor>("editor");
        editor->setFocus();
        const QString before = w.model.text();
        QTest::keyClick(editor, Qt::Key_Tab);
        QVERIFY(!editor->hasFocus());
        QCOMPARE(w.model.text(), before);
        QCOMPARE(QApplication::focusWidget(), w.child<QWidget>("speak"));

        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(editor->hasFocus());
        QCOMPARE(w.model.text(), before + "\t");
    }

    // A word too long for any line breaks anywhere: the layout stays linear.
    void longWordsBreakAnywhere() {
        Window w;
        auto* editor = w.child<TextEditor>("editor");
        QCOMPARE(editor->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        w.model.setText("one " + QString(TextEditor::longestWord + 1, 'x') + " two");
        QCOMPARE(editor->wordWrapMode(), QTextOption::WrapAnywhere);
        w.model.setText(QString(TextEditor::longestWord, 'x') + " two");
        QCOMPARE(editor->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // The readout shows its first two lines and cuts off the rest, however
    // long the transcription.
    void readoutElidesALongText() {
        Window w;
        w.model.setText(QString(200000, 'x') + ".");
        QTRY_VERIFY(!w.model.readoutPending());
        auto* readout = w.child<ElidedLabel>("readout");
        const QStringList lines = readout->lines(readout->width());
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("EH K S EH K S"));
        QVERIFY(lines[1].endsWith(QChar(0x2026)));
        QVERIFY(readout->fontMetrics().horizontalAdvance(lines[1]) <= readout->width());
    }

    // A failure shows in the footer, in place of its text.
    void failuresShowInTheFooter() {
        Window w;
        auto* notice = w.child<ElidedLabel>("notice");
        QVERIFY(!notice->isVisible());
        w.model.chooseSavePath = [] { return QStringLiteral("/dev/full"); };
        w.child<CRTButton>("exportWav")->click();
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QString("EXPORT WAV FAILED: /dev/full: No space left on device"));
        for (auto* label : w.view.findChildren<QLabel*>())
            QVERIFY(!label->text().startsWith("VANTREL 1.3.0") || !label->isVisible());
    }

    // A notice longer than the footer wraps over the window's whole width,
    // its end (the reason) shown, and SUCCESS is told too.
    void longNoticesWrapWhole() {
        Window w;
        auto* notice = w.child<ElidedLabel>("notice");
        const QString message =
            "EXPORT WAV FAILED: /" + QString("folder/").repeated(40) + "out.wav: Read-only file system";
        w.view.showNotice(message);
        QTRY_VERIFY(notice->isVisible());
        QVERIFY(notice->width() >= w.view.width() - 2 * 22 - 2);
        const QStringList lines = notice->lines(notice->width());
        QVERIFY(lines.size() > 1);
        QVERIFY(lines.last().endsWith("out.wav: Read-only file system"));
        QCOMPARE(notice->height(), int(lines.size()) * notice->fontMetrics().lineSpacing());

        QTemporaryDir out;
        const QString path = out.filePath("spoken.wav");
        w.model.chooseSavePath = [&] { return path; };
        w.child<CRTButton>("exportWav")->click();
        QTRY_COMPARE_WITH_TIMEOUT(notice->text(), "WROTE " + path, 60000);
        QVERIFY(QFile::exists(path));
    }

    // The readout keeps its height whatever the text, so nothing below it
    // moves while typing.
    void readoutHeightIsFixed() {
        Window w;
        auto* readout = w.child<ElidedLabel>("readout");
        w.model.setText(QString());
        QApplication::processEvents();
        const int empty = readout->height();
        w.model.setText(QStringLiteral("Hello. ").repeated(200));
        QApplication::processEvents();
        QCOMPARE(readout->height(), empty);
        QCOMPARE(empty, 2 * readout->fontMetrics().lineSpacing());
    }

    void updateLinkAppearsInTheFooter() {
        WindowWithUpdate w;
        ContentView& view = w.view;
        auto* link = view.findChild<QLabel*>("updateLink");
        QLabel* footer = nullptr;
        for (auto* label : view.findChildren<QLabel*>())
            if (label->text().startsWith("VANTREL 1.3.0")) footer = label;
        QVERIFY(footer);
        QVERIFY(!link->isVisible());
        QVERIFY(footer->x() > 22);

        QTRY_VERIFY(link->isVisible());
        QVERIFY(link->text().contains("UPDATE AVAILABLE \u2192"));
        QVERIFY(link->text().contains("https://vantrel.example/get"));
        QTRY_COMPARE(footer->x(), 22);
        QVERIFY(link->geometry().right() > view.width() - 30);

        // With no program to open it, the link says so in the footer.
        QTemporaryDir empty;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", empty.path().toUtf8());
        qunsetenv("BROWSER");
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        emit link->linkActivated(QStringLiteral("https://vantrel.example/get"));
        auto* notice = view.findChild<ElidedLabel*>("notice");
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("NO WEB BROWSER TO OPEN https://vantrel.example/get"));
    }

    // The update link is one stop for Tab; with the focus it shows a solid
    // ring in phosphor around it, where Qt draws a dotted rectangle, and
    // Return opens it.
    void updateLinkShowsFocusInTheTheme() {
        WindowWithUpdate window;
        ContentView& view = window.view;
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto* link = view.findChild<QLabel*>("updateLink");
        QTRY_VERIFY(link->isVisible());
        QTRY_VERIFY(link->width() > 100);
        const QSize size = link->size();
        const QImage before = link->grab().toImage();
        view.findChild<QWidget*>("harmony")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(link->hasFocus());
        const QImage focused = link->grab().toImage();
        QCOMPARE(link->size(), size);  // nothing moves when the focus comes

        // The top and bottom rows, between the rounded corners, and the
        // middle of both sides: solid phosphor with the focus, the
        // background without it.
        const int w = focused.width(), h = focused.height();
        const QImage edges[] = {focused.copy(4, 0, w - 8, 1), focused.copy(4, h - 1, w - 8, 1),
                                focused.copy(0, h / 2, 1, 1), focused.copy(w - 1, h / 2, 1, 1)};
        for (const QImage& edge : edges) QCOMPARE(near(edge, Theme::phosphor(), 30), edge.width() * edge.height());
        QCOMPARE(near(before.copy(4, 0, w - 8, 1), Theme::phosphor(), 60), 0);
        QCOMPARE(near(before.copy(4, h - 1, w - 8, 1), Theme::phosphor(), 60), 0);

        QSignalSpy opened(link, &QLabel::linkActivated);
        QTest::keyClick(link, Qt::Key_Return);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toString(), QStringLiteral("https://vantrel.example/get"));

        // The next Tab leaves the link.
        QTest::keyClick(link, Qt::Key_Tab);
        QVERIFY(!link->hasFocus());
    }

    // Drop-downs, their lists and sliders in the theme: phosphor on the
    // panel colour, the theme's face, no grey; a visible separator.
    void themedControls() {
        Window w;
        w.model.saveCustomPreset("mine");
        QComboBox* menu = w.presetMenu();
        QCOMPARE(QFontInfo(menu->font()).family(), QString("DejaVu Sans Mono"));
        const QImage closed = menu->grab().toImage();
        QCOMPARE(grey(closed), 0);
        QVERIFY(near(closed, Theme::phosphor(), 60) > 20);
        QVERIFY(near(closed, Theme::panelColor()) > closed.width() * closed.height() / 2);

        const QImage slider = w.slider("PITCH")->slider()->grab().toImage();
        QCOMPARE(grey(slider), 0);
        QVERIFY(near(slider, Theme::phosphor(), 60) > 10);

        menu->showPopup();
        QWidget* list = menu->view()->window();
        QTRY_VERIFY(list->isVisible());
        const QImage open = list->grab().toImage();
        QCOMPARE(grey(open), 0);
        // The separator: one row of the dim colour across most of the list.
        int longest = 0;
        for (int y = 0; y < open.height(); ++y)
            longest = std::max(longest, near(open.copy(0, y, open.width(), 1), Theme::phosphorDim()));
        QVERIFY2(longest > open.width() * 3 / 4, qPrintable(QString::number(longest)));
        menu->hidePopup();
    }

    void gridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("minimum window") << ContentView::minimumWidth << 3;
        QTest::newRow("snapshot") << 1240 << 6;
    }

    void gridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        Window w;
        w.view.resize(width, 880);
        QTRY_COMPARE(w.view.gridColumns(), columns);
    }
};

int main(int argc, char** argv) {
    GuiTestEnvironment environment;
    QApplication app(argc, argv);
    Theme::installStyle();
    ContentViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_contentview.moc"
