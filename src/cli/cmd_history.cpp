#include "cli/commands.h"
#include "cli/output.h"
#include "core/errors.h"
#include "history/history_export.h"
#include "history/history_store.h"
#include "services/app_services.h"

#include <exception>

namespace norvalin::cli {

namespace {

QString mbps(double value) { return QString::number(value, 'f', 1); }
QString ms(double value) { return QString::number(value, 'f', 1); }
QString localTime(const QDateTime &time) { return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString peerLine(const PeerSummary &s)
{
    const HistoryEntry &e = s.latest;
    QString line = QStringLiteral("  %1: %2 test%3; latest %4 / %5 Mbps, ping %6 ms, jitter %7 ms, %8 at %9")
                       .arg(s.peerName)
                       .arg(s.testCount)
                       .arg(s.testCount == 1 ? QString() : QStringLiteral("s"), mbps(e.dlMbps), mbps(e.ulMbps),
                            ms(e.pingMs), ms(e.jitterMs), e.direction, localTime(e.createdAt));
    if (e.networkLabel) {
        line += QStringLiteral(" on %1").arg(*e.networkLabel);
    }
    line += QStringLiteral("; best %1 / %2 Mbps").arg(mbps(s.bestDlMbps), mbps(s.bestUlMbps));
    return line;
}

QString internetLine(const InternetHistoryEntry &e)
{
    QString line = QStringLiteral("  %1: %2 / %3 Mbps, ping %4 ms")
                       .arg(localTime(e.createdAt), mbps(e.dlMbps), mbps(e.ulMbps), ms(e.pingMs));
    if (e.jitterMs) {
        line += QStringLiteral(", jitter %1 ms").arg(ms(*e.jitterMs));
    }
    if (e.bloatMs) {
        line += QStringLiteral(", +%1 ms under load").arg(ms(*e.bloatMs));
    }
    if (e.grade) {
        line += QStringLiteral(", grade %1").arg(*e.grade);
    }
    if (e.networkLabel) {
        line += QStringLiteral(" on %1").arg(*e.networkLabel);
    }
    return line;
}

} // namespace

QCoro::Task<int> historyCommand(QStringList args)
{
    bool json = false;
    std::optional<QString> samplesOf;
    const QString usage = QStringLiteral("usage: norvalin history [--json] [--samples [lan:|internet:]ID]");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QStringLiteral("--json")) {
            json = true;
        } else if (arg == QStringLiteral("--samples") && i + 1 < args.size() && !samplesOf) {
            samplesOf = args[++i];
        } else {
            printError(QStringLiteral("norvalin history: unknown argument '%1'").arg(arg));
            printError(usage);
            co_return kExitUsage;
        }
    }

    AppServices services; // closes the history store at the end
    HistoryStore &store = *services.history();
    if (samplesOf) {
        const std::optional<StoredTestId> test = parseStoredTestId(*samplesOf);
        if (!test || !json) {
            printError(test ? QStringLiteral("norvalin history: --samples is written as JSON; add --json")
                            : QStringLiteral("norvalin history: not a stored test: '%1'").arg(*samplesOf));
            printError(usage);
            co_return kExitUsage;
        }
        try {
            const std::optional<nlohmann::ordered_json> document = co_await storedTestJson(store, *test);
            if (!document) {
                printError(QStringLiteral("norvalin history: no %1 result with id %2")
                               .arg(resultKindName(test->kind))
                               .arg(test->id));
                co_return kExitFailed;
            }
            printJson(*document);
            co_return kExitOk;
        } catch (const Error &e) {
            printError(QStringLiteral("norvalin: cannot read the history: %1").arg(e.message()));
            co_return kExitFailed;
        }
    }
    QList<PeerSummary> peers;
    QList<InternetHistoryEntry> internet;
    try {
        peers = co_await store.peerSummaries();
        internet = co_await store.internetEntries();
    } catch (const Error &e) {
        printError(QStringLiteral("norvalin: cannot read the history: %1").arg(e.message()));
        co_return kExitFailed;
    }

    if (json) {
        nlohmann::ordered_json out;
        out["peers"] = nlohmann::ordered_json::array();
        for (const PeerSummary &s : peers) {
            out["peers"].push_back(toJson(s));
        }
        out["internet"] = nlohmann::ordered_json::array();
        for (const InternetHistoryEntry &e : internet) {
            out["internet"].push_back(toJson(e));
        }
        printJson(out);
        co_return kExitOk;
    }

    if (peers.isEmpty()) {
        printLine(QStringLiteral("No LAN results yet."));
    } else {
        printLine(QStringLiteral("LAN peers:"));
        for (const PeerSummary &s : peers) {
            printLine(peerLine(s));
        }
    }
    if (internet.isEmpty()) {
        printLine(QStringLiteral("No internet results yet."));
    } else {
        printLine(QStringLiteral("Internet results:"));
        for (const InternetHistoryEntry &e : internet) {
            printLine(internetLine(e));
        }
    }
    co_return kExitOk;
}

} // namespace norvalin::cli
