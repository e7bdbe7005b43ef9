#include "protocol/host_port.h"

#include <QUrl>

namespace norvalin {

std::optional<HostPort> parseHostPort(const QString &textArg, int defaultPort)
{
    const QString text = textArg.trimmed();
    QString host;
    std::optional<QString> portText;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0) return std::nullopt;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':')) return std::nullopt;
            portText = rest.mid(1);
        }
    } else if (text.count(u':') == 1) {
        const qsizetype colon = text.indexOf(u':');
        host = text.left(colon);
        portText = text.mid(colon + 1);
    } else {
        host = text; // a name, an IPv4 address, or an IPv6 address without a port
    }
    int port = defaultPort;
    if (portText) {
        // No spaces inside the word: "host: 80" is a typing slip, not an address.
        const std::optional<int> parsed = *portText == portText->trimmed() ? parsePort(*portText) : std::nullopt;
        if (!parsed) return std::nullopt;
        port = *parsed;
    }
    if (host.isEmpty()) return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return HostPort{url.host(), port};
}

} // namespace norvalin
