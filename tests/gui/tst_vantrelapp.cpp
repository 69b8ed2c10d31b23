// The application shell: its window, its menus and the About panel.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "AboutDialog.h"
#include "ContentView.h"
#include "GuiTestEnvironment.h"
#include "Pixels.h"
#include "Theme.h"
#include "VantrelApp.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

QStringList itemTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? "--" : action->text());
    return texts;
}

}  // namespace

class VantrelAppTest : public QObject {
    Q_OBJECT

private slots:
    void helpMenu_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("items");
        const QString site = "Vantrel &on " + VoiceModel::siteHost();
        QTest::newRow("both") << QStringList{"Vantrel Manual.html", "Vantrel AI Guide.md"}
                              << QStringList{"&Manual", "&Guide for Your AI", "--", site};
        QTest::newRow("guide only") << QStringList{"Vantrel AI Guide.md", "Manual.htm"}
                                    << QStringList{"&Guide for Your AI", "--", site};
        QTest::newRow("neither") << QStringList{} << QStringList{site};
    }

    void helpMenu() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, items);
        QTemporaryDir docs;
        for (const QString& name : files) {
            QFile file(QDir(docs.path()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QMenu menu;
        VantrelApp::buildHelpMenu(&menu, docs.path(), [](const QString&) {});
        QCOMPARE(itemTexts(menu), items);
    }

    // With nothing to open a document or the page with, each item says so,
    // naming what it could not open. Openers are looked up on the PATH,
    // which is empty here.
    void helpItemsTellWhenNothingOpens() {
        QTemporaryDir empty;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", empty.path().toUtf8());
        qunsetenv("BROWSER");
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        QTemporaryDir docs;
        for (const char* name : {"Vantrel Manual.html", "Vantrel AI Guide.md"}) {
            QFile file(QDir(docs.path()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QMenu menu;
        QStringList reports;
        VantrelApp::buildHelpMenu(&menu, docs.path(), [&](const QString& message) { reports << message; });
        for (QAction* action : menu.actions()) action->trigger();
        QTRY_COMPARE(reports.size(), 3);
        reports.sort();
        QCOMPARE(reports, (QStringList{"NO FILE MANAGER TO SHOW " + QDir(docs.path()).filePath("Vantrel AI Guide.md"),
                                       "NO PROGRAM TO OPEN " + QDir(docs.path()).filePath("Vantrel Manual.html"),
                                       "NO WEB BROWSER TO OPEN " + VoiceModel::pageURL().toString()}));
    }

    // Where the window asks for a newer version: the maker's site, or what
    // VANTREL_UPDATE_URL says, which the window tests set to a server of
    // their own; anything but a web address there turns the check off, and
    // a build without the update check never asks.
    void updateManifest_data() {
        QTest::addColumn<QByteArray>("variable");  // null: unset
        QTest::addColumn<QUrl>("manifest");        // empty: no check
        QTest::newRow("unset") << QByteArray() << VoiceModel::updateURL();
        QTest::newRow("empty") << QByteArray("") << QUrl();
        QTest::newRow("loopback") << QByteArray("http://127.0.0.1:8123/updates/vantrel.json")
                                  << QUrl("http://127.0.0.1:8123/updates/vantrel.json");
        QTest::newRow("https") << QByteArray("https://mirror.example/v.json") << QUrl("https://mirror.example/v.json");
        QTest::newRow("a file") << QByteArray("file:///etc/passwd") << QUrl();
        QTest::newRow("no host") << QByteArray("http:///v.json") << QUrl();
        QTest::newRow("not an address") << QByteArray("off") << QUrl();
    }
    void updateManifest() {
        QFETCH(QByteArray, variable);
        QFETCH(QUrl, manifest);
        const auto restore = qScopeGuard([] { qunsetenv("VANTREL_UPDATE_URL"); });
        if (variable.isNull())
            qunsetenv("VANTREL_UPDATE_URL");
        else
            qputenv("VANTREL_UPDATE_URL", variable);
        QCOMPARE(VantrelApp::updateManifest().value_or(QUrl()), VANTREL_UPDATE_CHECK ? manifest : QUrl());
    }

    void windowAndMenus() {
        VantrelApp app(std::nullopt);  // no update check: tests reach no network
        QMainWindow* window = app.window();
        QCOMPARE(window->windowTitle(), QString("Vantrel"));
        QCOMPARE(window->findChild<ContentView*>()->minimumSize().width(), 640);
        // Every menu and item has a mnemonic: Alt+V, Alt+H.
        const QList<QAction*> menus = window->menuBar()->actions();
        QCOMPARE(menus.first()->text(), QString("&Vantrel"));
        QCOMPARE(menus.last()->text(), QString("&Help"));
        QMenu* appMenu = menus.first()->menu();
        QCOMPARE(itemTexts(*appMenu),
                 (QStringList{"&About Vantrel", "--", "&Export WAV\u2026", "&Save Voice\u2026", "--", "&Quit"}));
        // The menu shows each shortcut; EXPORT WAV and SAVE VOICE share
        // theirs with the buttons, whose tooltips show them too.
        const QList<QAction*> items = appMenu->actions();
        QCOMPARE(items[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(items[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(items.last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        const auto* exportButton = window->findChild<QWidget*>("exportWav");
        const auto* saveButton = window->findChild<QWidget*>("saveVoice");
        QCOMPARE(exportButton->toolTip(),
                 "Export WAV (" + items[2]->shortcut().toString(QKeySequence::NativeText) + ")");
        QCOMPARE(saveButton->toolTip(), "Save voice (" + items[3]->shortcut().toString(QKeySequence::NativeText) + ")");
    }

    // The window opens again as large as it was closed.
    void windowSizeIsRestored() {
        const QSize chosen(1000, 700);
        {
            VantrelApp app(std::nullopt);  // no update check: no network
            app.window()->show();
            QVERIFY(QTest::qWaitForWindowExposed(app.window()));
            app.window()->resize(chosen);
            QTRY_COMPARE(app.window()->size(), chosen);
        }
        VantrelApp again(std::nullopt);
        QCOMPARE(again.window()->size(), chosen);
    }

    // F10 opens the menu bar, its first menu shown; Escape closes it.
    // The window opens ready to type: the text has the focus, not the
    // area its rows scroll in (a screen reader then announces the text).
    void opensWithTheTextFocused() {
        VantrelApp app(std::nullopt);  // no update check: no network
        app.window()->show();
        QVERIFY(QTest::qWaitForWindowActive(app.window()));
        QTRY_VERIFY(qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()));
    }

    void f10OpensTheMenus() {
        VantrelApp app(std::nullopt);  // no update check: no network
        app.window()->show();
        QVERIFY(QTest::qWaitForWindowActive(app.window()));
        QMenu* first = app.window()->menuBar()->actions().first()->menu();
        QVERIFY(!first->isVisible());
        QTest::keyClick(app.window(), Qt::Key_F10);
        QTRY_VERIFY(first->isVisible());
        QTest::keyClick(first, Qt::Key_Escape);
        QTRY_VERIFY(!first->isVisible());
    }

    // The smallest window, menu bar included, fits a 1366 x 768 screen with
    // room for a title bar and a panel of 50 points each, and the window
    // still opens there at a size that fits.
    void fitsASmallScreen() {
        VantrelApp app(std::nullopt);  // no update check: no network
        const QSize smallest = app.window()->minimumSizeHint();
        qInfo("smallest window %d x %d", smallest.width(), smallest.height());
        QVERIFY2(smallest.width() <= 1366 && smallest.height() <= 768 - 100,
                 qPrintable(QString("%1 x %2").arg(smallest.width()).arg(smallest.height())));
        app.window()->resize(smallest);
        app.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QCOMPARE(app.window()->size(), smallest);
    }

    // The menus in the theme, their separators a visible line.
    void menuSeparatorsShow() {
        VantrelApp app(std::nullopt);                                      // no update check: no network
        QMenu* menu = app.window()->menuBar()->actions().first()->menu();  // About, a separator, Quit
        menu->popup(QPoint(0, 0));
        QTRY_VERIFY(menu->isVisible());
        const QImage image = menu->grab().toImage();
        menu->hide();
        const QColor dim = Theme::phosphorDim();
        int longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) run += image.pixel(x, y) == dim.rgb();
            longest = std::max(longest, run);
        }
        QVERIFY2(longest > image.width() / 2, qPrintable(QString::number(longest)));
        QCOMPARE(image.pixel(image.width() / 2, 2), Theme::panelColor().rgb());
    }

    void aboutPanel() {
        AboutDialog about(VantrelApp::icon());
        QStringList texts;
        for (const QLabel* label : about.findChildren<QLabel*>()) texts << label->text();
        QVERIFY(texts.contains("Vantrel"));
        QVERIFY(texts.contains("Version 1.3.0"));
        const auto* credits = about.findChild<QLabel*>("credits");
        QCOMPARE(credits->text(),
                 "A completely synthesized voice.\nRule-based formant synthesis. No samples, no AI.\n\n"
                 "Part of the Quintal suite\n" +
                     VoiceModel::siteHost());
        // In the theme's own face, whatever "monospace" means on this machine.
        QCOMPARE(credits->font(), Theme::font(11));
        QCOMPARE(QFontInfo(credits->font()).family(), QString("DejaVu Sans Mono"));
        QCOMPARE(QFontInfo(credits->font()).pixelSize(), 11);
        QVERIFY(!VantrelApp::icon().pixmap(64, 64).isNull());
    }

    // The About panel on the window's glass: its texts in phosphor and the
    // theme's face, its button drawn as the window's buttons are, nothing
    // in the platform's grey.
    void aboutPanelInTheTheme() {
        AboutDialog about(VantrelApp::icon());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.palette().color(QPalette::Window), Theme::bgColor());
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;  // the icon
            QCOMPARE(QFontInfo(label->font()).family(), QString("DejaVu Sans Mono"));
            const QRgb colour = label->palette().color(QPalette::WindowText).rgb();
            QVERIFY2(colour == Theme::phosphor().rgb() || colour == Theme::phosphorDim().rgb(),
                     qPrintable(label->text()));
        }
        const QImage image = about.grab().toImage();
        QCOMPARE(grey(image), 0);
        QCOMPARE(image.pixel(2, 2), Theme::bgColor().rgb());
        const auto buttons = about.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        const QImage button = buttons.first()->grab().toImage();
        QVERIFY(near(button, Theme::panelColor()) > button.width() * button.height() / 2);
        QVERIFY(near(button, Theme::phosphor(), 60) > 20);
        // Return closes it, as Escape does.
        QTest::keyClick(&about, Qt::Key_Return);
        QVERIFY(!about.isVisible());
    }

    // Message boxes, the window's own and any other, in the theme: the
    // window's glass, texts in phosphor in the theme's face, the buttons
    // drawn as the window's (the default one with the bright outline), a
    // phosphor sign for the icon, nothing in the platform's grey.
    void messageBoxesInTheTheme_data() {
        QTest::addColumn<bool>("deleteQuestion");  // else a warning Qt could show of its own
        QTest::newRow("DELETE's question") << true;
        QTest::newRow("any message box") << false;
    }
    void messageBoxesInTheTheme() {
        QFETCH(bool, deleteQuestion);
        VantrelApp app(std::nullopt);  // no update check: no network
        const auto box = deleteQuestion ? ContentView::deleteQuestion("ZED", app.window()->centralWidget())
                                        : std::make_unique<QMessageBox>(QMessageBox::Warning, "Export WAV",
                                                                        "The file exists. Replace it?",
                                                                        QMessageBox::Yes | QMessageBox::No);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QImage image = box->grab().toImage();
        QCOMPARE(grey(image), 0);
        QCOMPARE(image.pixel(2, 2), Theme::bgColor().rgb());
        bool sawText = false;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->isVisible()) continue;
            const QImage drawn = label->grab().toImage();
            if (label->text().isEmpty()) {  // the icon
                QVERIFY(near(drawn, Theme::phosphor(), 60) > 20);
                continue;
            }
            sawText = true;
            QCOMPARE(QFontInfo(label->font()).family(), QString("DejaVu Sans Mono"));
            QCOMPARE(label->palette().color(QPalette::WindowText).rgb(), Theme::phosphor().rgb());
        }
        QVERIFY(sawText);
        for (QAbstractButton* button : box->buttons()) {
            const QImage drawn = button->grab().toImage();
            QVERIFY(near(drawn, Theme::panelColor()) > drawn.width() * drawn.height() / 3);
            QVERIFY(near(drawn, Theme::phosphor(), 60) > 20);
            // The outline, half way down its left edge: bright for the default button.
            const QColor edge = drawn.pixelColor(0, drawn.height() / 2);
            const bool primary = static_cast<QPushButton*>(button)->isDefault();
            const QColor outline = primary ? Theme::phosphor() : Theme::phosphorDim();
            QVERIFY2(near(drawn.copy(0, drawn.height() / 2, 1, 1), outline, 30) == 1, qPrintable(edge.name()));
        }
    }

    // The menus in the theme's face and colours: the menu bar's and the
    // text editor's own, nothing in the platform's grey.
    void menusInTheTheme_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("application") << "application";
        QTest::newRow("help") << "help";
        QTest::newRow("editor") << "editor";
    }
    void menusInTheTheme() {
        QFETCH(QString, which);
        VantrelApp app(std::nullopt);  // no update check: no network
        app.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        const QList<QAction*> bar = app.window()->menuBar()->actions();
        QMenu* menu = which == "application" ? bar.first()->menu() : which == "help" ? bar.last()->menu() : nullptr;
        std::unique_ptr<QMenu> context;
        if (!menu) {
            auto* editor = app.window()->findChild<QPlainTextEdit*>("editor");
            context.reset(editor->createStandardContextMenu());
            // Where the editor puts the menu it shows.
            context->setParent(editor, context->windowFlags());
            menu = context.get();
        }
        menu->popup(QPoint(0, 0));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(QFontInfo(menu->font()).family(), QString("DejaVu Sans Mono"));
        QCOMPARE(QFontInfo(app.window()->menuBar()->font()).family(), QString("DejaVu Sans Mono"));
        const QImage image = menu->grab().toImage();
        menu->hide();
        QCOMPARE(grey(image), 0);
        QCOMPARE(image.pixel(image.width() / 2, 2), Theme::panelColor().rgb());
        QVERIFY(near(image, Theme::phosphor(), 60) > 50);
    }
};

int main(int argc, char** argv) {
    GuiTestEnvironment environment;
    QApplication app(argc, argv);
    Theme::installStyle();
    VantrelAppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vantrelapp.moc"
