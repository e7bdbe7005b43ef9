// `norvalin test [HOST[:PORT]] [--json]`: one LAN test with the client role's controller,
// against the given server or the only one found on the network. Like the application it
// stores the result in the history and posts it to the server.
#include "cli/commands.h"
#include "cli/output.h"
#include "client/client_controller.h"
#include "core/formatting.h"
#include "core/friendly_errors.h"
#include "core/latency_under_load.h"
#include "platform/termination_signals.h"
#include "protocol/host_port.h"
#include "server/norvalin_server.h"
#include "services/app_services.h"

#include <QCoreApplication>
#include <QLocale>
#include <qcoro/qcorotimer.h>

namespace norvalin::cli {

namespace {

struct Target {
    QString host;
    int port = kFirstServerPort;
};

QString usageText() { return QStringLiteral("usage: norvalin test [HOST[:PORT]] [--json]"); }

constexpr auto kBrowseTime = std::chrono::seconds(3);

QString ms(const std::optional<double> &value)
{
    return value ? QCoreApplication::translate("CliTest", "%1 ms").arg(localeNumber(*value, 1)) : QStringLiteral("–");
}

void printLatencyUnderLoad(const LatencyUnderLoadSummary &lul)
{
    printLine(QCoreApplication::translate("CliTest", "Loaded    idle %1, download %2, upload %3")
                  .arg(ms(lul.idle), ms(lul.download), ms(lul.upload)));
    if (lul.grade) {
        //: Bloat is how much the latency rose under load; the grade is a letter from A to F
        printLine(QCoreApplication::translate("CliTest", "Bloat     %1  grade %2").arg(ms(lul.bloat), gradeLetter(*lul.grade)));
    } else {
        printLine(QCoreApplication::translate("CliTest", "Bloat     %1").arg(ms(lul.bloat)));
    }
    if (const auto rpm = lul.responsivenessRpm()) {
        printLine(QCoreApplication::translate("CliTest", "Responsiveness  %1 round trips per minute under load").arg(QLocale().toString(*rpm)));
    }
}

} // namespace

QCoro::Task<int> testCommand(QStringList args)
{
    bool json = false;
    std::optional<Target> target;
    int positional = 0;
    for (const QString &arg : args) {
        if (arg == QStringLiteral("--json")) {
            json = true;
        } else if (arg.startsWith(QLatin1Char('-')) || ++positional > 1) {
            printError(usageText());
            co_return kExitUsage;
        } else {
            const std::optional<HostPort> address = parseHostPort(arg, kFirstServerPort);
            if (address) target = Target{address->host, address->port};
            if (!target) {
                printError(QCoreApplication::translate("CliTest", "norvalin test: not a host or host:port: '%1'").arg(arg));
                printError(usageText());
                co_return kExitUsage;
            }
        }
    }

    // Ctrl-C is ours from here on: before the run starts it ends the command as cancelled
    // too, instead of killing it halfway through setting up.
    TerminationSignals signals;
    bool cancelled = false;
    ClientController *running = nullptr;
    QObject::connect(&signals, &TerminationSignals::received, &signals, [&] {
        cancelled = true;
        if (running) running->cancelTest();
    });

    AppServices services; // closes the history store at the end
    if (const std::optional<QString> failure = co_await services.loadSettings()) {
        printError(QCoreApplication::translate("CliTest", "norvalin test: settings could not be read (%1); using the default name").arg(*failure));
    }
    ClientController &controller = *services.clientController();

    if (target) {
        if (!co_await controller.addManualServer(target->host, target->port)) {
            // The test's own identity check says what is wrong with the address.
            controller.select(DiscoveredServer{QString(), QString(), target->host, target->port});
        }
    } else {
        try {
            co_await controller.startBrowsing();
        } catch (const std::exception &e) {
            printError(QCoreApplication::translate("CliTest", "norvalin test: cannot look for servers: %1").arg(QString::fromUtf8(e.what())));
            co_return kExitFailed;
        }
        co_await QCoro::sleepFor(kBrowseTime);
        const QList<DiscoveredServer> found = services.discovery()->servers();
        co_await controller.stopBrowsing();
        if (found.isEmpty()) {
            printError(QCoreApplication::translate("CliTest", "norvalin test: no Norvalin server found on this network; give its address"));
            co_return kExitFailed;
        }
        if (found.size() > 1) {
            printError(QCoreApplication::translate("CliTest", "norvalin test: %n servers found; choose one:", nullptr, int(found.size())));
            for (const DiscoveredServer &server : found) {
                printError(QStringLiteral("  %1:%2  %3").arg(server.host).arg(server.port).arg(server.name));
            }
            co_return kExitUsage;
        }
        controller.select(found.first());
        target = Target{found.first().host, found.first().port};
    }

    TestPhase lastPhase = TestPhase::ping;
    if (cancelled) {
        if (json) printJson({{"error", "cancelled"}, {"failed_phase", speedPhaseName(lastPhase).toStdString()}});
        printError(QCoreApplication::translate("CliTest", "norvalin test: cancelled"));
        co_return kExitFailed;
    }
    running = &controller;
    QObject::connect(&controller, &ClientController::progressed, &controller, [&](const TestProgress &p) {
        lastPhase = p.phase;
        if (!cancelled) printLiveProgress(p, false);
    });

    // Ends once the history write has ended too.
    const ClientController::RunOutcome outcome = co_await controller.runTest();
    clearLiveLine();

    if (cancelled || outcome.cancelled()) {
        if (json) {
            printJson({{"error", "cancelled"}, {"failed_phase", speedPhaseName(lastPhase).toStdString()}});
        }
        printError(QCoreApplication::translate("CliTest", "norvalin test: cancelled"));
        co_return kExitFailed;
    }
    if (outcome.error) {
        const QString text = *outcome.error;
        const std::optional<TestProgress> &report = outcome.report;
        const QString phase = speedPhaseName(report && report->failedPhase ? *report->failedPhase : TestPhase::ping);
        if (json) {
            printJson({{"error", text.toStdString()}, {"failed_phase", phase.toStdString()}});
        }
        // A person reads the failure worded by its codes, as the window shows it; --json keeps
        // the engine's own text.
        printError(report && report->failure ? friendlyErrorMessage(report->failure) : text);
        co_return kExitFailed;
    }
    // A result that could not be stored is still shown, but the command failed.
    if (!outcome.stored) printError(QCoreApplication::translate("CliTest", "norvalin test: the result could not be stored in the history"));
    const TestProgress final = *outcome.report;
    if (json) {
        nlohmann::ordered_json out;
        out["download_mbps"] = final.downloadMbps;
        out["upload_mbps"] = final.uploadMbps;
        out["ping_ms"] = final.pingMs;
        out["jitter_ms"] = final.jitterMs;
        out["server"] = {{"host", target->host.toStdString()}, {"port", target->port}};
        out["processor_limited"] = {{"this_device", final.processorLimits.thisDevice},
                                    {"peer", final.processorLimits.peer}};
        const QString note = processorNote(final.processorLimits);
        out["processor_note"] = note.isEmpty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(note.toStdString());
        addLatencyUnderLoadJson(out, final.latencyUnderLoad.value_or(LatencyUnderLoadSummary{}));
        out["samples"] = speedSeriesToJson(final.series);
        printJson(out);
    } else {
        const QLocale locale = figureLocale();
        //: The labels of the result lines are padded to line up their figures
        printLine(QCoreApplication::translate("CliTest", "Download  %1 Mbit/s").arg(locale.toString(final.downloadMbps, 'f', 1)));
        printLine(QCoreApplication::translate("CliTest", "Upload    %1 Mbit/s").arg(locale.toString(final.uploadMbps, 'f', 1)));
        printLine(QCoreApplication::translate("CliTest", "Ping      %1 ms").arg(locale.toString(final.pingMs, 'f', 2)));
        printLine(QCoreApplication::translate("CliTest", "Jitter    %1 ms").arg(locale.toString(final.jitterMs, 'f', 2)));
        printLatencyUnderLoad(final.latencyUnderLoad.value_or(LatencyUnderLoadSummary{}));
        if (const QString note = processorNote(final.processorLimits); !note.isEmpty()) printLine(note);
        printRateChart(final.series);
    }
    co_return outcome.stored ? kExitOk : kExitFailed;
}

} // namespace norvalin::cli
