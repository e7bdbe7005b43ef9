#include "client/result_copy.h"

#include "core/formatting.h"

#include <QCoreApplication>
#include <cmath>

namespace norvalin {

QString resultVerdict(double d, bool sameHost)
{
    //: The one-line verdict on a LAN result.
    if (sameHost) return QCoreApplication::translate("ClientScreenState", "Both ends of this test were this device");
    if (d >= 400) return QCoreApplication::translate("ClientScreenState", "Great for heavy multi-device use");
    if (d >= 100) return QCoreApplication::translate("ClientScreenState", "Fast file copies and 4K on several screens");
    if (d >= 25) return QCoreApplication::translate("ClientScreenState", "Solid 4K streaming between these devices");
    if (d >= 10) return QCoreApplication::translate("ClientScreenState", "Fine for HD streaming and browsing");
    return QCoreApplication::translate("ClientScreenState", "May struggle with video — check signal or move closer");
}

QString sameHostNote()
{
    return QCoreApplication::translate("ClientScreenState",
                                       "This measured the software path inside this device, not your network. Run "
                                       "Norvalin on a second device and test against that for a real LAN figure.");
}

QString statTileText(double value, const QString &unit)
{
    const QString number = std::isfinite(value) ? localeNumber(value, 1) : QStringLiteral("—");
    //: A figure on a result tile: %1 is the number, %2 its unit (Mbps, ms).
    return QCoreApplication::translate("ClientScreenState", "%1 %2").arg(number, unit);
}

QString resultPeerLine(const QString &serverName, const QString &networkType)
{
    // The network type is the peer's machine word; each known one gets a sentence of its own.
    //: Under the result: %1 is the other device's name.
    if (networkType == QLatin1String("ethernet")) return QCoreApplication::translate("ClientScreenState", "to %1 over ethernet").arg(serverName);
    //: Under the result: %1 is the other device's name.
    if (networkType == QLatin1String("wifi")) return QCoreApplication::translate("ClientScreenState", "to %1 over wifi").arg(serverName);
    //: Under the result: %1 is the other device's name; its connection is a mobile one.
    if (networkType == QLatin1String("cellular")) return QCoreApplication::translate("ClientScreenState", "to %1 over cellular").arg(serverName);
    //: Under the result: %1 is the other device's name, which could not say how it is connected.
    if (networkType == QLatin1String("unknown")) return QCoreApplication::translate("ClientScreenState", "to %1 over unknown").arg(serverName);
    //: Under the result: %1 is the other device's name, %2 how it is connected, in the words it sent.
    return QCoreApplication::translate("ClientScreenState", "to %1 over %2").arg(serverName, networkType);
}

} // namespace norvalin
