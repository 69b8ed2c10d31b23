#include "VantrelApp.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSvgRenderer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

#include "AboutDialog.h"
#include "ContentView.h"
#include "Docs.h"
#include "GuiRequest.h"
#include "Theme.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

const QString geometryKey = QStringLiteral("geometry");

// The least of the rows the window shows at once: the title and most of the
// oscilloscope. A screen of 384 logical pixels (768 at twice the scale)
// holds it with the menu bar and a title bar.
constexpr int minimumHeight = 240;

// The window's one error, on standard error.
void reportNoDisplay() {
    std::fprintf(stderr,
                 "error: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY works); "
                 "the headless modes %s need none\n",
                 headlessModes);
    std::fflush(stderr);
}

// While the platform plugin starts, its complaints stay quiet and a fatal
// failure becomes the one-line error instead of an abort. Qt ends the
// process after a fatal message whatever a handler does; ending it here
// only turns the abort into status 1.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtFatalMsg) return;
    reportNoDisplay();
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace

VantrelApp::VantrelApp(const std::optional<QUrl>& updateManifest)
    : m_model(std::make_unique<VoiceModel>(updateManifest.has_value(), true, nullptr, updateManifest.value_or(QUrl()))),
      m_window(std::make_unique<QMainWindow>()) {
    m_window->setWindowTitle("Vantrel");
    m_content = new ContentView(m_model.get());
    // Lower than its rows need, the window scrolls them; it is never
    // narrower than they are, so nothing scrolls sideways.
    auto* rows = new QScrollArea;
    rows->setObjectName("rows");
    rows->setStyleSheet(Theme::styleSheet());
    rows->setFrameShape(QFrame::NoFrame);
    rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows->setWidgetResizable(true);
    // The rows scroll to the control that takes the focus; the scroll area
    // itself never holds it, so the window opens with the text focused.
    rows->setFocusPolicy(Qt::NoFocus);
    rows->setWidget(m_content);
    rows->setMinimumSize(ContentView::minimumWidth + rows->verticalScrollBar()->sizeHint().width(), minimumHeight);
    m_window->setCentralWidget(rows);

    QMenu* appMenu = m_window->menuBar()->addMenu("&Vantrel");
    QAction* about = appMenu->addAction("&About Vantrel");
    connect(about, &QAction::triggered, this, &VantrelApp::showAbout);
    appMenu->addSeparator();
    appMenu->addAction(m_content->exportAction());
    appMenu->addAction(m_content->saveVoiceAction());
    appMenu->addSeparator();
    QAction* quit = appMenu->addAction("&Quit");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);

    buildHelpMenu(m_window->menuBar()->addMenu("&Help"), Docs::folder(),
                  [content = m_content](const QString& message) { content->showNotice(message); });
    m_window->menuBar()->setStyleSheet(Theme::styleSheet());
    // F10 opens the menu bar's first menu, as on other desktops.
    auto* openMenus = new QAction(m_window.get());
    openMenus->setShortcut(QKeySequence(Qt::Key_F10));
    m_window->addAction(openMenus);
    connect(openMenus, &QAction::triggered, m_window.get(),
            [bar = m_window->menuBar()] { bar->setActiveAction(bar->actions().constFirst()); });

    // Opens where and as large as it was left, else at the size the layout
    // is drawn for, or, on a screen too small for that, maximized: the window
    // manager then fits the frame and title bar on the screen too.
    if (!m_window->restoreGeometry(windowPlace().value(geometryKey).toByteArray())) {
        const QSize content(1240, 880 + m_window->menuBar()->sizeHint().height());
        const QSize screen = m_window->screen()->availableGeometry().size();
        m_window->resize(content.boundedTo(screen));
        if (content.boundedTo(screen) != content) m_window->setWindowState(Qt::WindowMaximized);
    }
}

// The window's place is kept apart from the preferences: it belongs to this
// screen, not to the voice.
VantrelApp::~VantrelApp() { windowPlace().setValue(geometryKey, m_window->saveGeometry()); }

QSettings VantrelApp::windowPlace() { return QSettings(QStringLiteral("vantrel"), QStringLiteral("window")); }

int VantrelApp::run(char* argv0) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        reportNoDisplay();
        return 1;
    }
    // Qt sees only the program name: a text given on the command line must
    // never be taken for one of its own options.
    int argc = 1;
    char* argv[] = {argv0, nullptr};
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);

    QApplication::setApplicationName("Vantrel");
    QApplication::setApplicationVersion(VANTREL_VERSION);
    QApplication::setDesktopFileName("vantrel");
    QApplication::setWindowIcon(icon());
    Theme::installStyle();

    VantrelApp vantrel(updateManifest());
    vantrel.window()->show();
    return app.exec();
}

std::optional<QUrl> VantrelApp::updateManifest() {
    if (!VANTREL_UPDATE_CHECK) return std::nullopt;
    if (!qEnvironmentVariableIsSet("VANTREL_UPDATE_URL")) return VoiceModel::updateURL();
    const QUrl url(qEnvironmentVariable("VANTREL_UPDATE_URL"), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QIcon VantrelApp::icon() {
    // The resource lives in a static library; nothing else would pull it in.
    Q_INIT_RESOURCE(vantrel);
    QSvgRenderer svg(QStringLiteral(":/vantrel.svg"));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void VantrelApp::buildHelpMenu(QMenu* menu, const std::optional<QString>& folder,
                               const std::function<void(const QString&)>& report) {
    const auto manual = Docs::find("Manual.html", folder);
    const auto guide = Docs::find("AI Guide.md", folder);
    if (manual) {
        connect(menu->addAction("&Manual"), &QAction::triggered, menu, [path = *manual, report] {
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) report("NO PROGRAM TO OPEN " + path);
        });
    }
    if (guide) {
        connect(menu->addAction("&Guide for Your AI"), &QAction::triggered, menu, [path = *guide, report] {
            Docs::reveal(path, [path, report] { report("NO FILE MANAGER TO SHOW " + path); });
        });
    }
    if (manual || guide) menu->addSeparator();
    connect(menu->addAction("Vantrel &on " + VoiceModel::siteHost()), &QAction::triggered, menu, [report] {
        if (!QDesktopServices::openUrl(VoiceModel::pageURL()))
            report("NO WEB BROWSER TO OPEN " + VoiceModel::pageURL().toString());
    });
}

void VantrelApp::showAbout() {
    AboutDialog about(icon(), m_window.get());
    about.exec();
}
