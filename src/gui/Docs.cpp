/*
 * Works out where the documents folder is, picks a file in it by name ending, and shows a path in
 * the desktop's file manager. An absent folder passes through the search as no result, so the two
 * calls can be chained without a check between them. Showing a file goes to D-Bus first; without a
 * session bus, or when the reply is an error, the folder is opened by URL instead. The reply
 * arrives through the event loop, after the call has returned.
 */
#include "Docs.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace Docs {

std::optional<QString> folder() {
    if (!QCoreApplication::instance()) return std::nullopt;
    const QDir executableDir(QCoreApplication::applicationDirPath());
    const QString buildTree = executableDir.filePath(QStringLiteral("Docs"));
    if (QFileInfo(buildTree).isDir()) return buildTree;
    // Installed: the executable in <prefix>/bin, the data folder relative to <prefix>.
    const QDir prefix(QDir::cleanPath(executableDir.filePath(QStringLiteral(".."))));
    // filePath returns an absolute argument unchanged, so the prefix only counts while
    // VANTREL_INSTALL_DOCDIR is relative.
    return prefix.filePath(QStringLiteral(VANTREL_INSTALL_DOCDIR));
}

std::optional<QString> find(const QString& suffix, const std::optional<QString>& folder) {
    if (!folder) return std::nullopt;
    const QDir dir(*folder);
    QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Code-point order, which UTF-8 byte order is.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    for (const QString& name : names) {
        if (name.endsWith(suffix, Qt::CaseSensitive)) return dir.filePath(name);
    }
    return std::nullopt;
}

void reveal(const QString& path, std::function<void()> failed) {
    const QUrl folderUrl = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    // Captures by value, because the D-Bus reply may run it after reveal and its arguments are
    // gone.
    const auto openFolder = [folderUrl, failed] {
        if (!QDesktopServices::openUrl(folderUrl) && failed) failed();
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())} << QString();
    // The application object is the watcher's parent, so a watcher still waiting when the
    // application ends is deleted with it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [openFolder](QDBusPendingCallWatcher* finished) {
        if (finished->isError()) openFolder();
        finished->deleteLater();
    });
}

}  // namespace Docs
