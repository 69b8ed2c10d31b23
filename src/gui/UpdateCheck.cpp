#include "UpdateCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <charconv>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A decimal integer with an optional sign, as a whole; anything else is 0.
qint64 decimalOrZero(const QString& part) {
    const std::string text = part.toStdString();
    std::string_view digits = text;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) return 0;
    }
    qint64 value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    return error == std::errc() && stop == end ? value : 0;
}

std::vector<qint64> versionNumbers(const QString& version) {
    std::vector<qint64> numbers;
    for (const QString& part : version.split(u'.', Qt::SkipEmptyParts)) numbers.push_back(decimalOrZero(part));
    return numbers;
}

// The address ends up in a browser: only absolute web addresses qualify.
bool isWebAddress(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty();
}

// A transfer that delivered its whole body. HTTP error statuses count too:
// only the manifest itself decides.
bool bodyComplete(const QNetworkReply& reply) {
    const QNetworkReply::NetworkError error = reply.error();
    return error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied;
}

}  // namespace

bool UpdateCheck::isVersion(const QString& a, const QString& newerThan) {
    const std::vector<qint64> x = versionNumbers(a);
    const std::vector<qint64> y = versionNumbers(newerThan);
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qint64 xi = i < x.size() ? x[i] : 0;
        const qint64 yi = i < y.size() ? y[i] : 0;
        if (xi != yi) return xi > yi;
    }
    return false;
}

std::optional<QUrl> UpdateCheck::evaluate(const QByteArray& body, const QString& currentVersion, const QUrl& pageURL) {
    const auto manifest = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (!manifest.is_object()) return std::nullopt;
    for (const auto& member : manifest) {
        if (!member.is_string()) return std::nullopt;
    }
    const auto version = manifest.find("version");
    if (version == manifest.end() || !isVersion(QString::fromStdString(version->get<std::string>()), currentVersion))
        return std::nullopt;

    if (const auto url = manifest.find("url"); url != manifest.end()) {
        const QUrl target(QString::fromStdString(url->get<std::string>()), QUrl::StrictMode);
        if (isWebAddress(target)) return target;
    }
    return pageURL;
}

UpdateCheck::UpdateCheck(const QUrl& manifestUrl, const QString& currentVersion, const QUrl& pageURL, QObject* parent,
                         int timeoutMs)
    : QObject(parent),
      m_manifestUrl(manifestUrl),
      m_currentVersion(currentVersion),
      m_pageURL(pageURL),
      m_timeoutMs(timeoutMs) {}

// A transfer abandoned here reports nothing to the check going away.
UpdateCheck::~UpdateCheck() {
    if (m_reply) m_reply->disconnect(this);
}

void UpdateCheck::start() {
    if (m_manager || m_finished) return;
    m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request(m_manifestUrl);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = m_reply = m_manager->get(request);

    // Reads what has arrived, up to one byte past the limit; false once past it.
    auto take = [this, reply] {
        m_body.append(reply->read(maxBodyBytes + 1 - m_body.size()));
        return m_body.size() <= maxBodyBytes;
    };
    connect(reply, &QNetworkReply::readyRead, this, [reply, take] {
        if (!take()) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, take] {
        const bool complete = bodyComplete(*reply) && take();
        if (const auto target = complete ? evaluate(m_body, m_currentVersion, m_pageURL) : std::nullopt)
            emit found(*target);
        finish();
    });
}

// The manager goes, and the connection with it, once the transfer is over.
void UpdateCheck::finish() {
    m_manager->deleteLater();
    m_manager = nullptr;
    m_reply = nullptr;
    m_finished = true;
    emit finished();
}
