// Draws the pictures of the manual into a folder: the window, an open
// drop-down, the save sheet and the focus rings, each made the way
// --snapshot makes its image, from the same widgets. Checks that each shows
// what it should and fails otherwise.
//
// Usage: docs_screenshots [--scaled] FOLDER   (the build's
// update_docs_screenshots target writes them into docs/screenshots). With
// --scaled it draws only the window on a 1366 x 768 screen at twice the
// scale, as Qt scales it for such a screen.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImageWriter>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "CRTButton.h"
#include "ContentView.h"
#include "Engine.h"
#include "SaveSheet.h"
#include "Snapshot.h"
#include "SpeechService.h"
#include "Theme.h"
#include "ValueSlider.h"
#include "VantrelApp.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

// The default text and voice, rendered, whatever is stored.
void useDefaults(VoiceModel& model) {
    model.setText(VoiceModel::defaultText);
    model.setParams(SynthParams{});
    Engine engine;
    model.setLastBuffer(SpeechService::renderWhole(engine, model.text(), model.params(), Engine::TooLong::cut).samples);
}

// A part of the window: around the widgets given, with a margin.
QRect around(const QWidget& view, std::initializer_list<const QWidget*> widgets, int margin) {
    QRect area;
    for (const QWidget* widget : widgets) area |= QRect(widget->mapTo(&view, QPoint(0, 0)), widget->size());
    return area.adjusted(-margin, -margin, margin, margin).intersected(view.rect());
}

bool save(const QImage& image, const QString& folder, const QString& name) {
    QImageWriter writer(QDir(folder).filePath(name), "png");
    if (writer.write(image)) return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(name), qPrintable(writer.errorString()));
    return false;
}

bool check(bool condition, const char* what) {
    if (!condition) std::fprintf(stderr, "not as it should be: %s\n", what);
    return condition;
}

// The application's window, menu bar included, on a screen of that many
// logical pixels less a title bar and a panel: the rows scroll. Drawn as it
// opens, and, given endName, once more scrolled to the footer.
bool onScreen(const QSize& screen, const QString& folder, const QString& name, const QString& endName = {}) {
    VantrelApp app(std::nullopt);  // no update check
    useDefaults(*app.model());
    QMainWindow* window = app.window();
    window->resize(screen - QSize(0, 64));
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) return false;
    QScrollBar* scroll = window->findChild<QScrollArea*>("rows")->verticalScrollBar();
    bool ok = save(Snapshot::settleAndGrab(*window), folder, name) && check(scroll->isVisible(), "the rows scroll");
    if (!endName.isEmpty()) {
        scroll->setValue(scroll->maximum());
        ok &= save(Snapshot::settleAndGrab(*window), folder, endName);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const bool scaled = argc == 3 && std::strcmp(argv[1], "--scaled") == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PULSE_SERVER", "unix:/nonexistent/vantrel-screenshots");
    if (scaled) qputenv("QT_SCALE_FACTOR", "2");
    QTemporaryDir config;  // no stored voices or text of the user's
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    Theme::installStyle();
    if (argc != 2 && !scaled) {
        std::fprintf(stderr, "usage: docs_screenshots [--scaled] FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[argc - 1]);
    QDir().mkpath(folder);
    if (scaled)
        return onScreen(QSize(683, 384), folder, "window-1366x768-scaled.png", "window-1366x768-scaled-end.png") ? 0
                                                                                                                 : 1;

    VoiceModel model(false, false);
    useDefaults(model);
    ContentView view(&model);
    view.setFixedSize(Snapshot::size);
    view.show();
    if (!QTest::qWaitForWindowActive(&view)) return 1;
    bool ok = save(Snapshot::settleAndGrab(view), folder, "window.png");

    // The keyboard focus on a button and on a slider.
    auto* speak = view.findChild<CRTButton*>("speak");
    speak->setFocus(Qt::TabFocusReason);
    ok &= check(speak->hasFocus(), "SPEAK has the focus");
    ok &= save(Snapshot::settleAndGrab(view).copy(around(view, {speak, view.findChild<CRTButton*>("stop")}, 12)),
               folder, "focus-button.png");
    auto* pitch = view.findChild<QWidget*>("PITCH");
    auto* pitchSlider = pitch->findChild<ValueSlider*>();
    pitchSlider->setFocus(Qt::TabFocusReason);
    ok &= check(pitchSlider->hasFocus(), "the PITCH slider has the focus");
    ok &= save(Snapshot::settleAndGrab(view).copy(around(view, {pitch, view.findChild<QWidget*>("SPEED")}, 12)), folder,
               "focus-slider.png");

    // The save sheet over the window, a name typed.
    view.findChild<CRTButton*>("saveVoice")->click();
    auto* sheet = view.findChild<SaveSheet*>();
    ok &= check(sheet->isVisible(), "the save sheet is open");
    QTest::keyClicks(sheet->findChild<QLineEdit*>("name"), "my voice");
    ok &= save(Snapshot::settleAndGrab(view), folder, "save-sheet.png");
    sheet->cancel();

    // The preset drop-down open, with saved voices below the stock ones.
    model.saveCustomPreset("my voice");
    model.saveCustomPreset("robot");
    auto* presets = view.findChild<QComboBox*>("presetMenu");
    presets->setFocus(Qt::TabFocusReason);
    presets->showPopup();
    QWidget* popup = presets->view()->window();
    ok &= check(popup->isVisible(), "the preset list is open");
    const QImage withPopup = Snapshot::settleAndGrab(view);
    QRect listArea = QRect(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    listArea.moveTopLeft(view.mapFromGlobal(listArea.topLeft()));
    ok &= save(
        withPopup.copy((listArea | around(view, {presets}, 0)).adjusted(-12, -12, 12, 12).intersected(view.rect())),
        folder, "preset-menu.png");
    presets->hidePopup();

    // The smallest window, a saved voice chosen so DELETE shows.
    presets->setCurrentIndex(presets->findText("\u2605 MY VOICE"));
    ok &= check(view.findChild<CRTButton*>("delete")->isVisible(), "DELETE shows");
    presets->clearFocus();
    view.setFixedSize(ContentView::minimumWidth, view.minimumSizeHint().height());
    ok &= save(Snapshot::settleAndGrab(view), folder, "window-smallest.png");
    view.hide();  // on the same screen, it would show in the next picture
    ok &= onScreen(QSize(1024, 600), folder, "window-1024x600.png");
    return ok ? 0 : 1;
}
