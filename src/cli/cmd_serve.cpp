#include "cli/commands.h"
#include "cli/output.h"
#include "core/errors.h"
#include "platform/termination_signals.h"
#include "server/norvalin_server.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <qcoro/qcorosignal.h>

namespace norvalin::cli {

namespace {

QString bestPrivateIpv4()
{
    QStringList found;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback()) continue;
        const quint32 v = address.toIPv4Address();
        const bool isPrivate = (v >> 24) == 10 || (v >> 20) == (172u << 4 | 1) || (v >> 16) == (192u << 8 | 168);
        if (isPrivate) found << address.toString();
    }
    std::sort(found.begin(), found.end());
    return found.isEmpty() ? QStringLiteral("127.0.0.1") : found.first();
}

bool isOwnAddress(const std::optional<QString> &host)
{
    if (!host || host->isEmpty()) return false;
    const QHostAddress address(*host);
    if (address.isLoopback()) return true;
    return QNetworkInterface::allAddresses().contains(address);
}

QString figures(const TestResultRecord &r)
{
    return QStringLiteral("download %1 Mbps, upload %2 Mbps, ping %3 ms, jitter %4 ms")
        .arg(r.dlMbps, 0, 'f', 1)
        .arg(r.ulMbps, 0, 'f', 1)
        .arg(r.pingMs, 0, 'f', 2)
        .arg(r.jitterMs, 0, 'f', 2);
}

} // namespace

QCoro::Task<int> serveCommand(QStringList args)
{
    QString name = QStringLiteral("Norvalin on linux");
    bool json = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--json")) {
            json = true;
        } else if (args[i] == QStringLiteral("--name") && i + 1 < args.size()) {
            name = args[++i].trimmed();
            if (name.isEmpty() || name.size() > 64) {
                printError(QStringLiteral("norvalin serve: the name must be 1 to 64 characters"));
                co_return kExitUsage;
            }
        } else {
            printError(QStringLiteral("usage: norvalin serve [--name NAME] [--json]"));
            co_return kExitUsage;
        }
    }

    ProtocolHandlers handlers;
    const ServerIdentity identity{name, QStringLiteral("linux"), QStringLiteral("unknown"), LinkInfo::unknownLink()};
    handlers.identitySource = [identity] { return identity; };
    handlers.isSameHost = &isOwnAddress;
    handlers.onResult = [json](const TestResultRecord &record) {
        const QString peer = record.peerAddress.value_or(QStringLiteral("unknown"));
        if (json) {
            nlohmann::ordered_json event;
            event["event"] = "result";
            const nlohmann::ordered_json wire = record.toJson();
            for (const auto &[key, value] : wire.items()) event[key] = value;
            event["peer_address"] = record.peerAddress ? nlohmann::ordered_json(record.peerAddress->toStdString())
                                                       : nlohmann::ordered_json(nullptr);
            printJson(event);
        } else {
            printLine(QStringLiteral("Result from %1: %2 (%3): %4")
                          .arg(peer, record.deviceName, record.clientKind, figures(record)));
        }
    };

    NorvalinServer server(std::move(handlers));
    if (const QByteArray first = qgetenv("NORVALIN_SERVER_FIRST_PORT"); !first.isEmpty()) {
        // Lets tests and the lab run several servers side by side on one machine.
        server.firstPort = first.toInt();
        server.lastPort = server.firstPort + (kLastServerPort - kFirstServerPort);
    }
    TerminationSignals signals;
    int port = 0;
    try {
        port = co_await server.start();
    } catch (const Error &e) {
        printError(e.toString());
        co_return kExitFailed;
    }
    const QString url = QStringLiteral("http://%1:%2").arg(bestPrivateIpv4()).arg(port);
    if (json) {
        printJson({{"event", "listening"}, {"url", url.toStdString()}, {"port", port}});
    } else {
        printLine(QStringLiteral("Serving on %1").arg(url));
    }
    co_await qCoro(&signals, &TerminationSignals::received);
    co_await server.stop();
    co_return kExitOk;
}

} // namespace norvalin::cli
