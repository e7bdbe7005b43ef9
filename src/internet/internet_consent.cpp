#include "internet/internet_consent.h"

#include "core/settings_service.h"

#include <QCoreApplication>

namespace norvalin {

const InternetTestConsent *InternetTestConsent::granted(const SettingsService &settings)
{
    static const InternetTestConsent token;
    return settings.internetTestDisclosureAccepted() ? &token : nullptr;
}

QString internetNoticeTitle() { return QCoreApplication::translate("InternetNotice", "This test leaves your network"); }

QStringList internetNoticeParagraphs(const QString &serviceHost)
{
    return {
        //: %1 is the host name of the speed-test service, e.g. "speed.cloudflare.com".
        QCoreApplication::translate("InternetNotice",
                                    "Norvalin's speed tests run between your own devices and stay on your local "
                                    "network. This one cannot: to measure your internet connection it has to send and "
                                    "receive data across it, using Cloudflare's public speed-test service at %1.")
            .arg(serviceHost),
        QCoreApplication::translate("InternetNotice",
                                    "Cloudflare will see your public IP address and the traffic of this test, the same "
                                    "as it would for any website you open. Norvalin has no servers of its own — your "
                                    "results are stored only on this device and are never uploaded to us or to anyone "
                                    "else."),
        QCoreApplication::translate("InternetNotice",
                                    "You only need to agree once. Every other Norvalin tool keeps working without it."),
    };
}

QString internetNoConsentMessage() { return QCoreApplication::translate("InternetNotice", kNoConsentSource); }

} // namespace norvalin
