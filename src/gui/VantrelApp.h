#pragma once
// The windowed application: one voice model for the run, the main window
// and its menus (About, Quit, and Help built from the shipped documents).
// The window opens where it was closed.
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QMainWindow;
class ContentView;
class QMenu;
class QSettings;
class VoiceModel;

class VantrelApp : public QObject {
    Q_OBJECT

public:
    // updateManifest: where the model asks for a newer version, if anywhere.
    explicit VantrelApp(const std::optional<QUrl>& updateManifest);
    ~VantrelApp() override;

    // Runs the application until it quits; argv0 names the program to Qt.
    // Without a display it prints one error line and returns 1.
    static int run(char* argv0);

    static QIcon icon();
    // Where the window asks for a newer version: the maker's manifest, or the
    // address that VANTREL_UPDATE_URL names instead (an http or https
    // address; the tests set their own loopback server); set but empty, or
    // not such an address, there is no check. A build made without the
    // update check never asks. This is the one place that decides whether
    // and where the window checks.
    static std::optional<QUrl> updateManifest();
    // Fills menu with the Help items for the documents found in folder; an
    // item that finds nothing to open its document with tells report.
    static void buildHelpMenu(QMenu* menu, const std::optional<QString>& folder,
                              const std::function<void(const QString&)>& report);

    QMainWindow* window() const { return m_window.get(); }
    VoiceModel* model() const { return m_model.get(); }

    // Where the window's place is kept.
    static QSettings windowPlace();

private:
    void showAbout();

    std::unique_ptr<VoiceModel> m_model;
    std::unique_ptr<QMainWindow> m_window;
    ContentView* m_content = nullptr;  // owned by the window
};
