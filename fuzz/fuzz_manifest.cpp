// Update manifests: any body either names a newer version with a web address
// a browser may open, or is ignored.
#include <QByteArray>
#include <QUrl>
#include <cstdint>

#include "UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QUrl page(QStringLiteral("https://vantrel.example/apps/vantrel/"));
    const auto target = UpdateCheck::evaluate(body, QStringLiteral("1.3.0"), page);
    if (!target) return 0;
    const QString scheme = target->scheme();
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || target->host().isEmpty())
        __builtin_trap();
    return 0;
}
