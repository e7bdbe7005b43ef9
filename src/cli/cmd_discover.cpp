// `norvalin discover [--timeout SECONDS] [--json]`: the LAN test servers announced on this
// network.
#include "cli/commands.h"
#include "cli/output.h"
#include "client/norvalin_discovery.h"
#include "services/app_services.h"

#include <QCoreApplication>
#include <qcoro/qcorotimer.h>

namespace norvalin::cli {

QCoro::Task<int> discoverCommand(QStringList args)
{
    bool json = false;
    double seconds = 3;
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QStringLiteral("--json")) {
            json = true;
        } else if (args[i] == QStringLiteral("--timeout") && i + 1 < args.size()) {
            seconds = args[++i].toDouble(&ok);
        } else {
            ok = false;
        }
        if (!ok || !(seconds > 0 && seconds <= 600)) {
            printError(QStringLiteral("usage: norvalin discover [--timeout SECONDS] [--json]"));
            co_return kExitUsage;
        }
    }
    AppServices services;
    NorvalinDiscovery &discovery = *services.discovery();
    try {
        co_await discovery.start();
    } catch (const std::exception &e) {
        printError(QCoreApplication::translate("CliDiscover", "norvalin discover: %1").arg(QString::fromUtf8(e.what())));
        co_return kExitFailed;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(seconds * 1000)));
    const QList<DiscoveredServer> servers = discovery.servers();
    co_await discovery.stop();
    if (json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const DiscoveredServer &s : servers) {
            list.push_back({{"name", s.name.toStdString()}, {"model", s.model.toStdString()},
                            {"host", s.host.toStdString()}, {"port", s.port}, {"base_url", s.baseUrl().toStdString()}});
        }
        printJson({{"servers", list}});
    } else if (servers.isEmpty()) {
        printLine(QCoreApplication::translate("CliDiscover", "No Norvalin server found."));
    } else {
        for (const DiscoveredServer &s : servers) {
            printLine(QStringLiteral("%1  %2  (%3)").arg(s.baseUrl(), s.name, s.model.isEmpty() ? QStringLiteral("?") : s.model));
        }
    }
    co_return kExitOk;
}

} // namespace norvalin::cli
