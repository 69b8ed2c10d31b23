#pragma once
// The update manifest on the maker's site: a JSON object of strings naming
// the latest version ("version") and, optionally, where to get it ("url").
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace UpdateCheck {

// A manifest is a few dozen bytes; anything past this is not one.
constexpr qint64 maxBodyBytes = 64 * 1024;
constexpr int defaultTimeoutMs = 10'000;

// True when version a is newer than b: dot-separated decimal parts compared
// as numbers, missing parts as 0, parts that are not numbers as 0.
bool isVersion(const QString& a, const QString& newerThan);

// Where to get the manifest's version if body is a manifest naming a version
// newer than currentVersion: its "url" when that is a web address a browser
// may be sent to, pageURL otherwise.
std::optional<QUrl> evaluate(const QByteArray& body, const QString& currentVersion,
                             const QUrl& pageURL);

// Fetches the manifest in the background and, when it names a newer version,
// calls found on the main thread; nothing happens if receiver is gone by then.
// Gives up silently after timeoutMs without data or past maxBodyBytes.
void start(const QUrl& manifestUrl, const QString& currentVersion, const QUrl& pageURL,
           QObject* receiver, std::function<void(const QUrl&)> found,
           int timeoutMs = defaultTimeoutMs);

}  // namespace UpdateCheck
