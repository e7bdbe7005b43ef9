#include "internet/internet_service.h"

#include "core/settings_service.h"

#include <QFileInfo>
#include <QUrl>

namespace norvalin {

QString InternetService::host() const { return QUrl(baseUrl).host(); }

InternetServiceCheck checkInternetService(const QString &url, const QString &caFile)
{
    QString text = url.trimmed();
    if (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    const QUrl parsed(text, QUrl::StrictMode);
    auto refuse = [&url](const QString &why) {
        return InternetServiceCheck{std::nullopt, QStringLiteral("The internet test service \"%1\" %2.").arg(url, why)};
    };
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https")) {
        return refuse(QStringLiteral("is not an https:// address"));
    }
    if (parsed.host().isEmpty()) {
        return refuse(QStringLiteral("names no host"));
    }
    if (!parsed.path().isEmpty() || parsed.hasQuery() || parsed.hasFragment() || !parsed.userInfo().isEmpty()) {
        return refuse(QStringLiteral("must be only https://, a host and an optional port"));
    }
    InternetService service;
    service.baseUrl = parsed.toString(QUrl::FullyEncoded);
    const QString ca = caFile.trimmed();
    if (!ca.isEmpty()) {
        const QFileInfo info(ca);
        if (!info.isFile() || !info.isReadable()) {
            return InternetServiceCheck{std::nullopt,
                                        QStringLiteral("The certificate file \"%1\" cannot be read.").arg(ca)};
        }
        service.extraCaFile = info.absoluteFilePath();
    }
    return InternetServiceCheck{service, {}};
}

InternetServiceCheck configuredInternetService(const SettingsService &settings)
{
    return checkInternetService(settings.internetServiceUrl(), settings.internetCaFile());
}

} // namespace norvalin
