#pragma once
// The windowed application: one voice model for the run, the main window
// and its menus (About, Quit, and Help built from the shipped documents).
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMainWindow;
class ContentView;
class QMenu;
class VoiceModel;

class VantrelApp : public QObject {
    Q_OBJECT

public:
    // checkForUpdates: whether the model asks the maker's site for a newer
    // version (tests of the window leave the network alone); a build made
    // without the update check never asks.
    explicit VantrelApp(bool checkForUpdates = VANTREL_UPDATE_CHECK);
    ~VantrelApp() override;

    // Runs the application until it quits; argv0 names the program to Qt.
    // Without a display it prints one error line and returns 1.
    static int run(char* argv0);

    static QIcon icon();
    // Fills menu with the Help items for the documents found in folder; an
    // item that finds nothing to open its document with tells report.
    static void buildHelpMenu(QMenu* menu, const std::optional<QString>& folder,
                              const std::function<void(const QString&)>& report);

    QMainWindow* window() const { return m_window.get(); }

private:
    void showAbout();

    std::unique_ptr<VoiceModel> m_model;
    std::unique_ptr<QMainWindow> m_window;
    ContentView* m_content = nullptr;  // owned by the window
};
