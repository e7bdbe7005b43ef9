#include "tools/ping/ping_input.h"

#include "protocol/host_port.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace norvalin {

std::optional<int> parsePingPort(const QString &text) { return parsePort(text); }

std::optional<QString> pingHostError(const QString &text)
{
    const QString host = text.trimmed();
    if (host.isEmpty()) {
        return QCoreApplication::translate("PingInput", "Enter a host name or IP address to probe.");
    }
    if (host.contains(QLatin1Char('/'))) {
        return QCoreApplication::translate("PingInput", "Enter just a host, with no scheme or path — \"router.lan\", not "
                                                        "\"https://router.lan/status\".");
    }
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9._\\-:\\[\\]]+$"));
    // A link-local IPv6 address names its interface after a "%" ("fe80::1%eth0").
    static const QRegularExpression zoned(QStringLiteral("^\\[?[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*%[A-Za-z0-9._\\-]+\\]?$"));
    if (!shape.match(host).hasMatch() && !zoned.match(host).hasMatch()) {
        return QCoreApplication::translate("PingInput", "That does not look like a host name or IP address.");
    }
    return std::nullopt;
}

} // namespace norvalin
