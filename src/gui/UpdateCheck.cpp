#include "UpdateCheck.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace UpdateCheck {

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
    for (const QString& part : version.split(u'.', Qt::SkipEmptyParts))
        numbers.push_back(decimalOrZero(part));
    return numbers;
}

// The address ends up in a browser: only absolute web addresses qualify.
bool isWebAddress(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") &&
           !url.host().isEmpty();
}

// A transfer that delivered its whole body. HTTP error statuses count too:
// only the manifest itself decides.
bool bodyComplete(const QNetworkReply& reply) {
    const QNetworkReply::NetworkError error = reply.error();
    return error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied;
}

}  // namespace

bool isVersion(const QString& a, const QString& newerThan) {
    const std::vector<qint64> x = versionNumbers(a);
    const std::vector<qint64> y = versionNumbers(newerThan);
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qint64 xi = i < x.size() ? x[i] : 0;
        const qint64 yi = i < y.size() ? y[i] : 0;
        if (xi != yi) return xi > yi;
    }
    return false;
}

std::optional<QUrl> evaluate(const QByteArray& body, const QString& currentVersion,
                             const QUrl& pageURL) {
    const auto manifest = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (!manifest.is_object()) return std::nullopt;
    for (const auto& member : manifest) {
        if (!member.is_string()) return std::nullopt;
    }
    const auto version = manifest.find("version");
    if (version == manifest.end() ||
        !isVersion(QString::fromStdString(version->get<std::string>()), currentVersion))
        return std::nullopt;

    if (const auto url = manifest.find("url"); url != manifest.end()) {
        const QUrl target(QString::fromStdString(url->get<std::string>()), QUrl::StrictMode);
        if (isWebAddress(target)) return target;
    }
    return pageURL;
}

void start(const QUrl& manifestUrl, const QString& currentVersion, const QUrl& pageURL,
           QObject* receiver, std::function<void(const QUrl&)> found, int timeoutMs) {
    // The manager belongs to the application, not to the receiver: a
    // receiver that goes away leaves the transfer to finish on its own.
    auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request(manifestUrl);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager->get(request);

    // Reads what has arrived, up to one byte past the limit; false once past it.
    auto body = std::make_shared<QByteArray>();
    auto take = [reply, body] {
        body->append(reply->read(maxBodyBytes + 1 - body->size()));
        return body->size() <= maxBodyBytes;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, take] {
        if (!take()) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, manager,
                     [=, receiver = QPointer<QObject>(receiver), found = std::move(found)] {
                         manager->deleteLater();
                         if (!receiver || !bodyComplete(*reply) || !take()) return;
                         if (const auto target = evaluate(*body, currentVersion, pageURL))
                             found(*target);
                     });
}

}  // namespace UpdateCheck
