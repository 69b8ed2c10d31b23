// Finding the shipped documents, and revealing one in the file manager
// through a private D-Bus session bus started by this test.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "Docs.h"

// Stands in for the desktop's file manager, and for the handler of file URLs.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Both lists grow across tests, since one object serves the whole run; a test that checks for
    // an exact list relies on what ran before it.
    QStringList shown;
    QList<QUrl> opened;

public slots:
    // Exported by its name and argument types, an array of strings and a string, so changing the
    // signature changes the D-Bus method that callers reach.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown += uris;
    }
    void open(const QUrl& url) { opened << url; }
};

class tst_Docs : public QObject {
    Q_OBJECT

    QProcess m_bus;
    FileManager m_fileManager;

    static void touch(const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase() {
        // Without forking, the daemon stays this process's own child, so killing m_bus ends it;
        // the address arrives on its standard output.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(m_bus.waitForReadyRead(5000));
        // Must come before the first use of sessionBus(), which connects once and keeps that
        // connection. Trimming drops the newline that would otherwise end up in the address.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_fileManager, "open");
    }

    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void find_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("found");  // empty: nothing
        // M (77) comes before V (86), so the bare name wins although it is listed second.
        QTest::newRow("shorter name sorts first") << QStringList{"Vantrel Manual.html", "Manual.html"} << "Manual.html"
                                                  << "Manual.html";
        QTest::newRow("any prefix") << QStringList{"Vantrel AI Guide.md", "Vantrel Manual.html"} << "AI Guide.md"
                                    << "Vantrel AI Guide.md";
        // B is 66 and a is 97; an order that ignored case would pick the other file.
        QTest::newRow("code-point order") << QStringList{"a Manual.html", "B Manual.html"} << "Manual.html"
                                          << "B Manual.html";
        // The dot is 46, below M at 77, so the hidden file comes first once it is listed at all.
        QTest::newRow("hidden entries count") << QStringList{".Manual.html", "Manual.html"} << "Manual.html"
                                              << ".Manual.html";
        QTest::newRow("suffix must match whole") << QStringList{"Manual.htm"} << "Manual.html"
                                                 << "";
        QTest::newRow("case-sensitive") << QStringList{"manual.html"} << "Manual.html"
                                        << "";
        QTest::newRow("empty folder") << QStringList{} << "Manual.html"
                                      << "";
    }
    void find() {
        QFETCH(QStringList, files);
        QFETCH(QString, suffix);
        QFETCH(QString, found);
        QTemporaryDir dir;
        for (const QString& name : files) touch(dir.filePath(name));
        const auto result = Docs::find(suffix, dir.path());
        // No result and an empty expectation both become an empty string. An empty name must not
        // go through filePath, which would give the folder's own path.
        QCOMPARE(result.value_or(QString()), found.isEmpty() ? QString() : dir.filePath(found));
    }

    void findWithoutAFolder() {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("Manual.html")));
        QVERIFY(!Docs::find(QStringLiteral("Manual.html"), std::nullopt));
        QVERIFY(!Docs::find(QStringLiteral("Manual.html"), dir.filePath(QStringLiteral("missing"))));
        // The file itself passed as the folder: it exists, but has no entries to search.
        QVERIFY(!Docs::find(QStringLiteral("Manual.html"), dir.filePath(QStringLiteral("Manual.html"))));
    }

    void folderPrefersTheBuildTree() {
        const QDir exeDir(QCoreApplication::applicationDirPath());
        QVERIFY(!exeDir.exists(QStringLiteral("Docs")));
        QCOMPARE(*Docs::folder(), QDir::cleanPath(exeDir.filePath(QStringLiteral("../share/vantrel/Docs"))));
        QVERIFY(exeDir.mkdir(QStringLiteral("Docs")));
        // Taken while the folder exists but compared after its removal: a failing QCOMPARE returns
        // at once and would leave Docs behind, tripping the check at the top on the next run.
        const auto folder = Docs::folder();
        exeDir.rmdir(QStringLiteral("Docs"));
        QCOMPARE(*folder, exeDir.filePath(QStringLiteral("Docs")));
    }

    void revealAsksTheFileManager() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The object goes up before the name, so whoever finds the service finds the object too.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_fileManager,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        // Runs on a failed check as well, because the next test needs the name to be free.
        const auto unregister = qScopeGuard([&] {
            bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        });
        Docs::reveal(QStringLiteral("/opt/vantrel/Docs/Vantrel AI Guide.md"));
        // The call is delivered through the event loop, which this macro keeps running until the
        // lists match or time runs out. Spaces arrive as %20.
        QTRY_COMPARE(m_fileManager.shown,
                     QStringList{QStringLiteral("file:///opt/vantrel/Docs/Vantrel%20AI%20Guide.md")});
        QVERIFY(m_fileManager.opened.isEmpty());
    }

    // Test slots run in declaration order, so the name registered above is already gone and nobody
    // answers for the file manager.
    void revealFallsBackToTheFolder() {
        m_fileManager.shown.clear();
        Docs::reveal(QStringLiteral("/opt/vantrel/Docs/Vantrel AI Guide.md"));
        // Exactly one URL, the containing folder and not the file, arriving through the handler
        // set in initTestCase.
        QTRY_COMPARE(m_fileManager.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/opt/vantrel/Docs"))});
        QVERIFY(m_fileManager.shown.isEmpty());
    }
};

QTEST_MAIN(tst_Docs)
#include "tst_docs.moc"
