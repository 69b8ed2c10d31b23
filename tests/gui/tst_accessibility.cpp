// What a screen reader meets in the window, through Qt's accessibility
// layer: names and descriptions in sentence case and in words while the
// screen shows the theme's capitals, and the events that make it speak when
// the save sheet opens and when Up or Down changes the closed preset menu.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "CRTButton.h"
#include "GuiTestEnvironment.h"
#include "ParamSlider.h"
#include "Theme.h"
#include "ValueSlider.h"
#include "WindowUnderTest.h"

using namespace vantrel;

namespace {

QString accessibleText(QObject* object, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(text) : QStringLiteral("(no interface)");
}

// The events Qt hands to assistive technology, in order.
struct Heard {
    QObject* object;
    QAccessible::Event type;
};
std::vector<Heard> heard;

void record(QAccessibleEvent* event) { heard.push_back({event->object(), event->type()}); }

bool onBus = false;  // on a display with an accessibility bus

// A display without a window manager activates nothing by itself.
void activate(QWidget& window) {
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

}  // namespace

class tst_Accessibility : public QObject {
    Q_OBJECT

private slots:
    // The events are heard here rather than on the bus. Without a bus (the
    // offscreen run) Qt sends none, and only the names are checked.
    void initTestCase() {
        if (onBus) {
            // Qt turns its accessibility on once it has found the bus.
            QWidget window;
            window.show();
            QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
        }
        QAccessible::installUpdateHandler(record);
    }
    void init() { heard.clear(); }

    void namesAreSentenceCase_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("name");
        QTest::newRow("speak") << "speak"
                               << "SPEAK"
                               << "Speak";
        QTest::newRow("stop") << "stop"
                              << "STOP"
                              << "Stop";
        QTest::newRow("export") << "exportWav"
                                << "EXPORT WAV"
                                << "Export WAV";
        QTest::newRow("save voice") << "saveVoice"
                                    << "SAVE VOICE"
                                    << "Save voice";
        QTest::newRow("delete") << "delete"
                                << "DELETE"
                                << "Delete voice";
    }
    void namesAreSentenceCase() {
        QFETCH(QString, widget);
        QFETCH(QString, shown);
        QFETCH(QString, name);
        WindowUnderTest w;
        auto* button = w.child<CRTButton>(qPrintable(widget));
        QCOMPARE(button->text(), shown);
        QCOMPARE(accessibleText(button, QAccessible::Name), name);
    }

    void fieldsAndSlidersAreNamedInWords_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("ring hz") << "RING HZ"
                                 << "Ring frequency";
        QTest::newRow("ring mod") << "RING MOD"
                                  << "Ring modulation";
        QTest::newRow("vib rate") << "VIB RATE"
                                  << "Vibrato rate";
        QTest::newRow("pitch") << "PITCH"
                               << "Pitch";
    }
    void fieldsAndSlidersAreNamedInWords() {
        QFETCH(QString, label);
        QFETCH(QString, name);
        WindowUnderTest w;
        auto* slider = w.child<ParamSlider>(qPrintable(label))->findChild<ValueSlider*>();
        QVERIFY(slider);
        QCOMPARE(accessibleText(slider, QAccessible::Name), name);
        QCOMPARE(accessibleText(w.child<QWidget>("editor"), QAccessible::Name), QStringLiteral("Text to speak"));
        QCOMPARE(accessibleText(w.presetMenu(), QAccessible::Description), QStringLiteral("Voice preset"));
    }

    // SAVE VOICE opens a dialog, announced as one, and the last word about
    // its name field is that it has the focus.
    void saveSheetIsAnnounced() {
        if (!QAccessible::isActive()) QSKIP("no accessibility bus: Qt sends no events");
        WindowUnderTest w;
        activate(w.view);
        auto* sheet = w.child<QWidget>("saveSheet");
        auto* field = sheet->findChild<QLineEdit*>("name");
        QCOMPARE(QAccessible::queryAccessibleInterface(sheet)->role(), QAccessible::Dialog);
        QCOMPARE(accessibleText(sheet, QAccessible::Name), QStringLiteral("Save this voice"));
        QCOMPARE(accessibleText(field, QAccessible::Name), QStringLiteral("Voice name"));
        w.child<CRTButton>("saveVoice")->click();
        QVERIFY(field->hasFocus());
        const auto opened = std::find_if(heard.begin(), heard.end(), [&](const Heard& h) {
            return h.object == sheet && h.type == QAccessible::DialogStart;
        });
        QVERIFY(opened != heard.end());
        const auto last = std::find_if(heard.rbegin(), heard.rend(), [&](const Heard& h) { return h.object == field; });
        QVERIFY(last != heard.rend());
        QCOMPARE(last->type, QAccessible::Focus);
        QVERIFY(last.base() - 1 > opened);
    }

    // Down on the closed preset menu chooses the next voice, and the menu's
    // name, which is its entry, is said to have changed.
    void presetMenuAnnouncesTheNewVoice() {
        if (!QAccessible::isActive()) QSKIP("no accessibility bus: Qt sends no events");
        WindowUnderTest w;
        activate(w.view);
        QComboBox* menu = w.presetMenu();
        menu->setFocus();
        heard.clear();
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->currentIndex(), 1);
        QVERIFY(std::any_of(heard.begin(), heard.end(),
                            [&](const Heard& h) { return h.object == menu && h.type == QAccessible::NameChanged; }));
        QCOMPARE(accessibleText(menu, QAccessible::Name), menu->currentText());
    }
};

// Offscreen unless run on a display with an accessibility bus, where the
// events are checked too: the run that fails when Qt sends none.
int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    GuiTestEnvironment environment;
    onBus = platform == "xcb";
    if (onBus) qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    Theme::installStyle();
    tst_Accessibility test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessibility.moc"
