#include "client/result_screen.h"

#include <cmath>

namespace norvalin {

QString resultVerdict(double d, bool sameHost)
{
    if (sameHost) return QStringLiteral("Both ends of this test were this device");
    if (d >= 400) return QStringLiteral("Great for heavy multi-device use");
    if (d >= 100) return QStringLiteral("Fast file copies and 4K on several screens");
    if (d >= 25) return QStringLiteral("Solid 4K streaming between these devices");
    if (d >= 10) return QStringLiteral("Fine for HD streaming and browsing");
    return QStringLiteral("May struggle with video — check signal or move closer");
}

QString sameHostNote()
{
    return QStringLiteral("This measured the software path inside this device, not your network. Run Norvalin on a "
                          "second device and test against that for a real LAN figure.");
}

QString statTileText(double value, const QString &unit)
{
    const QString number = std::isfinite(value) ? QString::number(value, 'f', 1) : QStringLiteral("—");
    return number + QLatin1Char(' ') + unit;
}

QString resultPeerLine(const QString &serverName, const QString &networkType)
{
    return QStringLiteral("to %1 over %2").arg(serverName, networkType);
}

} // namespace norvalin
