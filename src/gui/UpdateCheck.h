#pragma once
// The check for a newer version: the update manifest on the maker's site, a
// JSON object of strings naming the latest version ("version") and,
// optionally, where to get it ("url"), fetched once in the background.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class UpdateCheck : public QObject {
    Q_OBJECT

public:
    // A manifest is a few dozen bytes; anything past this is not one.
    static constexpr qint64 maxBodyBytes = 64 * 1024;
    static constexpr int defaultTimeoutMs = 10'000;

    // Gives up silently after timeoutMs without data or past maxBodyBytes.
    UpdateCheck(const QUrl& manifestUrl, const QString& currentVersion, const QUrl& pageURL, QObject* parent = nullptr,
                int timeoutMs = defaultTimeoutMs);
    ~UpdateCheck() override;

    // True when version a is newer than b: dot-separated decimal parts compared
    // as numbers, missing parts as 0, parts that are not numbers as 0.
    static bool isVersion(const QString& a, const QString& newerThan);

    // Where to get the manifest's version if body is a manifest naming a version
    // newer than currentVersion: its "url" when that is a web address a browser
    // may be sent to, pageURL otherwise.
    static std::optional<QUrl> evaluate(const QByteArray& body, const QString& currentVersion, const QUrl& pageURL);

    // Fetches the manifest; found follows when it names a newer version. A
    // check that goes away with its owner abandons the transfer.
    void start();
    // The transfer is over, whatever its outcome, and its connection released.
    bool isFinished() const { return m_finished; }

signals:
    void found(const QUrl& target);
    void finished();

private:
    void finish();

    QUrl m_manifestUrl;
    QString m_currentVersion;
    QUrl m_pageURL;
    int m_timeoutMs = defaultTimeoutMs;
    QNetworkAccessManager* m_manager = nullptr;  // owned, while the transfer runs
    QNetworkReply* m_reply = nullptr;            // owned by the manager
    QByteArray m_body;
    bool m_finished = false;
};
