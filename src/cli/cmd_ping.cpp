// `norvalin ping HOST[:PORT] [--count N] [--json]`: a TCP connection to one host and port
// once a second, one line per probe and the summary at the end (also after SIGINT/SIGTERM).
#include "cli/commands.h"
#include "cli/output.h"
#include "core/formatting.h"
#include "platform/termination_signals.h"
#include "protocol/host_port.h"
#include "services/app_services.h"
#include "tools/ping/ping_monitor.h"

#include <QCoreApplication>

namespace norvalin::cli {

namespace {

constexpr int kDefaultPort = 443;

nlohmann::ordered_json optionalNumber(std::optional<double> value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

QString target(const QString &host, int port)
{
    return host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(host).arg(port)
                                           : QStringLiteral("%1:%2").arg(host).arg(port);
}

void printSummary(const PingSnapshot &s, bool json)
{
    const PingSummary &w = s.summary;
    std::optional<double> lossSinceStart;
    if (s.answered + s.timedOut > 0) lossSinceStart = s.timedOut * 100.0 / double(s.answered + s.timedOut);
    if (json) {
        nlohmann::ordered_json out;
        out["event"] = "summary";
        out["host"] = s.host.toStdString();
        out["port"] = s.port;
        out["sent"] = s.sent;
        out["answered"] = s.answered;
        out["timed_out"] = s.timedOut;
        out["failed"] = s.failed;
        out["loss_percent"] = optionalNumber(lossSinceStart);
        out["window"] = {{"count", w.count},         {"answered", w.answered},
                         {"timed_out", w.timedOut},  {"failed", w.failed},
                         {"min_ms", optionalNumber(w.minMs)}, {"mean_ms", optionalNumber(w.meanMs)},
                         {"max_ms", optionalNumber(w.maxMs)}, {"jitter_ms", optionalNumber(w.jitterMs)},
                         {"loss_percent", optionalNumber(w.lossPercent)}};
        out["headline"] = lossHeadline(w).toStdString();
        printJson(out);
        return;
    }
    printLine(QStringLiteral("--- %1 ---").arg(target(s.host, s.port)));
    //: %4 is the share lost, e.g. "2 %"; the last form adds the probes that could not be sent
    QString counts = (s.failed > 0 ? QCoreApplication::translate("CliPing", "%1 sent, %2 answered, %3 lost (%4), %5 could not be sent")
                                   : QCoreApplication::translate("CliPing", "%1 sent, %2 answered, %3 lost (%4)"))
                         .arg(s.sent)
                         .arg(s.answered)
                         .arg(s.timedOut)
                         .arg(formatLossPercent(lossSinceStart));
    if (s.failed > 0) counts = counts.arg(s.failed);
    printLine(counts);
    printLine(QCoreApplication::translate("CliPing", "last %n probes: min %1, avg %2, max %3, jitter %4", nullptr, w.count)
                  .arg(formatMs(w.minMs), formatMs(w.meanMs), formatMs(w.maxMs), formatMs(w.jitterMs)));
    printLine(lossHeadlineWords(w));
}

} // namespace

QCoro::Task<int> pingCommand(QStringList args)
{
    const QString usage = QStringLiteral("usage: norvalin ping HOST[:PORT] [--count N] [--json]");
    bool json = false;
    std::optional<int> count;
    std::optional<QString> typed;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--json")) {
            json = true;
        } else if (args[i] == QStringLiteral("--count") && i + 1 < args.size()) {
            bool ok = false;
            const int n = args[++i].toInt(&ok);
            if (!ok || n < 1) {
                printError(usage);
                co_return kExitUsage;
            }
            count = n;
        } else if (!args[i].startsWith(QStringLiteral("--")) && !typed) {
            typed = args[i];
        } else {
            printError(usage);
            co_return kExitUsage;
        }
    }
    if (!typed) {
        printError(usage);
        co_return kExitUsage;
    }
    if (const auto problem = typedHostError(*typed)) {
        printError(QCoreApplication::translate("CliPing", "norvalin ping: %1").arg(*problem));
        co_return kExitUsage;
    }
    const std::optional<HostPort> hostPort = parseHostPort(*typed, kDefaultPort);
    if (!hostPort) {
        printError(QCoreApplication::translate("CliPing", "norvalin ping: that is not a host, or its port is not between 1 and 65535"));
        co_return kExitUsage;
    }

    AppServices services;
    const std::unique_ptr<PingMonitor> owned = services.makePingMonitor(hostPort->host, hostPort->port);
    PingMonitor &monitor = *owned;
    TerminationSignals signals;
    QObject::connect(&signals, &TerminationSignals::received, &signals, [&monitor](int) { monitor.stop(); });
    if (!json) {
        printLine(QCoreApplication::translate("CliPing", "TCP connect to %1, once a second").arg(target(monitor.host(), monitor.port())));
    }
    PingSnapshot last;
    last.host = monitor.host();
    last.port = monitor.port();
    try {
        auto snapshots = monitor.start();
        for (auto it = co_await snapshots.begin(); it != snapshots.end(); co_await ++it) {
            const PingSnapshot snapshot = *it;
            const bool fresh = snapshot.sent > last.sent;
            last = snapshot;
            if (!fresh) continue; // the final snapshot repeats the last probe
            const PingSample sample = *snapshot.latest();
            if (json) {
                printJson({{"event", "probe"},
                           {"seq", sample.seq},
                           {"outcome", pingOutcomeName(sample.outcome).toStdString()},
                           {"rtt_ms", optionalNumber(sample.rtt)}});
            } else {
                //: %3 is the probe's outcome ("answered", "no answer" ...), %4 its round-trip time
                QString line = (sample.rtt ? QCoreApplication::translate("CliPing", "probe %1 to %2: %3 in %4") : QCoreApplication::translate("CliPing", "probe %1 to %2: %3"))
                                   .arg(sample.seq)
                                   .arg(target(snapshot.host, snapshot.port), pingOutcomeWords(sample.outcome));
                if (sample.rtt) line = line.arg(formatMs(sample.rtt));
                printLine(line);
            }
            if (count && snapshot.sent >= *count) monitor.stop();
        }
    } catch (const std::exception &e) {
        printError(QCoreApplication::translate("CliPing", "norvalin ping: %1").arg(QString::fromUtf8(e.what())));
        co_return kExitFailed;
    }
    printSummary(last, json);
    co_return last.answered > 0 ? kExitOk : kExitFailed;
}

} // namespace norvalin::cli
