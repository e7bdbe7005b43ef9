#include "internet/internet_service.h"

#include "core/settings_service.h"

#include <QCoreApplication>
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
    // Both wordings of one refusal from its source; %1 is what the user gave.
    auto refuse = [](const char *source, const QString &given) {
        return InternetServiceCheck{std::nullopt, QString::fromUtf8(source).arg(given),
                                    QCoreApplication::translate("InternetService", source).arg(given)};
    };
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https")) {
        return refuse(
            QT_TRANSLATE_NOOP("InternetService", "The internet test service \"%1\" is not an https:// address."), url);
    }
    if (parsed.host().isEmpty()) {
        return refuse(QT_TRANSLATE_NOOP("InternetService", "The internet test service \"%1\" names no host."), url);
    }
    if (!parsed.path().isEmpty() || parsed.hasQuery() || parsed.hasFragment() || !parsed.userInfo().isEmpty()) {
        return refuse(QT_TRANSLATE_NOOP("InternetService", "The internet test service \"%1\" must be only https://, "
                                                           "a host and an optional port."),
                      url);
    }
    InternetService service;
    service.baseUrl = parsed.toString(QUrl::FullyEncoded);
    const QString ca = caFile.trimmed();
    if (!ca.isEmpty()) {
        const QFileInfo info(ca);
        if (!info.isFile() || !info.isReadable()) {
            return refuse(QT_TRANSLATE_NOOP("InternetService", "The certificate file \"%1\" cannot be read."), ca);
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
