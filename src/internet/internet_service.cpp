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

InternetService defaultInternetService() { return InternetService{kDefaultInternetServiceUrl, QString()}; }

InternetServiceCheck resolveInternetService(const SettingsService *settings, const InternetServiceOverride &given)
{
    if (!settings) return InternetServiceCheck{std::nullopt, {}};
    const QString url = given.url.value_or(settings->internetServiceUrl());
    const QString caFile = given.caFile.value_or(given.url ? QString() : settings->internetCaFile());
    return checkInternetService(url, caFile);
}

QString internetNoticeHost(const SettingsService *settings)
{
    if (!settings) return defaultInternetService().host();
    const InternetServiceCheck check = resolveInternetService(settings);
    if (check.service) return check.service->host();
    const QString host = QUrl(settings->internetServiceUrl()).host();
    return host.isEmpty() ? settings->internetServiceUrl() : host;
}

} // namespace norvalin
