#include "cli/commands.h"
#include "cli/output.h"
#include "core/errors.h"
#include "core/formatting.h"
#include "history/history_export.h"
#include "history/history_screen.h"
#include "history/history_store.h"
#include "services/app_services.h"

#include <QCoreApplication>
#include <QLocale>
#include <exception>

namespace norvalin::cli {

namespace {

QString mbps(double value) { return localeNumber(value, 1); }
QString ms(double value) { return localeNumber(value, 1); }
QString localTime(const QDateTime &time) { return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString peerLine(const PeerSummary &s)
{
    const HistoryEntry &e = s.latest;
    // Three clauses: the peer and its count, the latest test, the best figures.
    const QString peer = QCoreApplication::translate("CliHistory", "  %1: %n tests", nullptr, s.testCount).arg(s.peerName);
    //: %5 is the direction ("sent": this device ran the test; "received": the other one did); %7 names the network
    const QString latest = e.networkLabel
        ? QCoreApplication::translate("CliHistory", "latest %1 / %2 Mbps, ping %3 ms, jitter %4 ms, %5 at %6 on %7")
              .arg(mbps(e.dlMbps), mbps(e.ulMbps), ms(e.pingMs), ms(e.jitterMs), directionWords(e.direction), localTime(e.createdAt),
                   *e.networkLabel)
        : QCoreApplication::translate("CliHistory", "latest %1 / %2 Mbps, ping %3 ms, jitter %4 ms, %5 at %6")
              .arg(mbps(e.dlMbps), mbps(e.ulMbps), ms(e.pingMs), ms(e.jitterMs), directionWords(e.direction), localTime(e.createdAt));
    const QString best = QCoreApplication::translate("CliHistory", "best %1 / %2 Mbps").arg(mbps(s.bestDlMbps), mbps(s.bestUlMbps));
    return peer + QStringLiteral("; ") + latest + QStringLiteral("; ") + best;
}

QString internetLine(const InternetHistoryEntry &e)
{
    // A list of figures: each optional one brings its own separator.
    QString line = QCoreApplication::translate("CliHistory", "  %1: %2 / %3 Mbps, ping %4 ms")
                       .arg(localTime(e.createdAt), mbps(e.dlMbps), mbps(e.ulMbps), ms(e.pingMs));
    if (e.jitterMs) {
        line += QCoreApplication::translate("CliHistory", ", jitter %1 ms").arg(ms(*e.jitterMs));
    }
    if (e.bloatMs) {
        line += QCoreApplication::translate("CliHistory", ", +%1 ms under load").arg(ms(*e.bloatMs));
    }
    if (e.grade) {
        //: The grade of the latency under load, a letter from A to F
        line += QCoreApplication::translate("CliHistory", ", grade %1").arg(*e.grade);
    }
    if (e.networkLabel) {
        //: After an internet result's figures: the network it was measured on
        line += QCoreApplication::translate("CliHistory", " on %1").arg(*e.networkLabel);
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
            printError(QCoreApplication::translate("CliHistory", "norvalin history: unknown argument '%1'").arg(arg));
            printError(usage);
            co_return kExitUsage;
        }
    }

    AppServices services; // closes the history store at the end
    HistoryStore &store = *services.history();
    if (samplesOf) {
        const std::optional<StoredTestId> test = parseStoredTestId(*samplesOf);
        if (!test || !json) {
            printError(test ? QCoreApplication::translate("CliHistory", "norvalin history: --samples is written as JSON; add --json")
                            : QCoreApplication::translate("CliHistory", "norvalin history: not a stored test: '%1'").arg(*samplesOf));
            printError(usage);
            co_return kExitUsage;
        }
        try {
            const std::optional<nlohmann::ordered_json> document = co_await storedTestJson(store, *test);
            if (!document) {
                printError((test->kind == ResultKind::lan ? QCoreApplication::translate("CliHistory", "norvalin history: no lan result with id %1")
                                                          : QCoreApplication::translate("CliHistory", "norvalin history: no internet result with id %1"))
                               .arg(test->id));
                co_return kExitFailed;
            }
            printJson(*document);
            co_return kExitOk;
        } catch (const Error &e) {
            printError(QCoreApplication::translate("CliHistory", "norvalin: cannot read the history: %1").arg(e.message()));
            co_return kExitFailed;
        }
    }
    QList<PeerSummary> peers;
    QList<InternetHistoryEntry> internet;
    try {
        peers = co_await store.peerSummaries();
        internet = co_await store.internetEntries();
    } catch (const Error &e) {
        printError(QCoreApplication::translate("CliHistory", "norvalin: cannot read the history: %1").arg(e.message()));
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
        printLine(QCoreApplication::translate("CliHistory", "No LAN results yet."));
    } else {
        printLine(QCoreApplication::translate("CliHistory", "LAN peers:"));
        for (const PeerSummary &s : peers) {
            printLine(peerLine(s));
        }
    }
    if (internet.isEmpty()) {
        printLine(QCoreApplication::translate("CliHistory", "No internet results yet."));
    } else {
        printLine(QCoreApplication::translate("CliHistory", "Internet results:"));
        for (const InternetHistoryEntry &e : internet) {
            printLine(internetLine(e));
        }
    }
    co_return kExitOk;
}

} // namespace norvalin::cli
