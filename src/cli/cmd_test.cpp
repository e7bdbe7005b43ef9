// `norvalin test [HOST[:PORT]] [--json]`: one LAN test with the client role's controller,
// against the given server or the only one found on the network. Like the application it
// stores the result in the history and posts it to the server.
#include "cli/commands.h"
#include "cli/output.h"
#include "client/client_controller.h"
#include "client/test_runner.h"
#include "core/settings_service.h"
#include "platform/ini_preferences.h"
#include "history/history_store.h"
#include "platform/termination_signals.h"

#include <QUrl>
#include <qcoro/qcorotimer.h>

namespace norvalin::cli {

namespace {

constexpr int kDefaultPort = 52520;
constexpr auto kWindDownLimit = std::chrono::seconds(10);

struct Target {
    QString host;
    int port = kDefaultPort;
    QString baseUrl;
};

QString usageText() { return QStringLiteral("usage: norvalin test [HOST[:PORT]] [--json]"); }

constexpr auto kBrowseTime = std::chrono::seconds(3);

// "host", "host:port", "[v6]", "[v6]:port" or a bare IPv6 address.
std::optional<Target> parseTarget(const QString &text)
{
    Target target;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0) return std::nullopt;
        target.host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) return std::nullopt;
            portText = rest.mid(1);
            if (portText.isEmpty()) return std::nullopt;
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        target.host = text.left(colon);
        portText = text.mid(colon + 1);
        if (portText.isEmpty()) return std::nullopt;
    } else {
        target.host = text; // a name, an IPv4 address, or an IPv6 address without a port
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        target.port = portText.toInt(&ok);
        if (!ok || target.port < 1 || target.port > 65535) return std::nullopt;
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(target.host, QUrl::StrictMode);
    url.setPort(target.port);
    if (target.host.isEmpty() || !url.isValid() || url.host().isEmpty()) return std::nullopt;
    target.host = url.host();
    target.baseUrl = url.toString(QUrl::FullyEncoded);
    return target;
}

QString liveLine(const TestProgress &p)
{
    constexpr int width = 24;
    const int filled = int(std::lround(std::clamp(p.fraction, 0.0, 1.0) * width));
    const QString bar = QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('-'));
    QString figure;
    switch (p.phase) {
    case TestPhase::ping: figure = QStringLiteral("%1 ms").arg(p.pingMs, 0, 'f', 2); break;
    case TestPhase::download: figure = QStringLiteral("%1 Mbit/s").arg(p.downloadMbps, 0, 'f', 1); break;
    default: figure = QStringLiteral("%1 Mbit/s").arg(p.uploadMbps, 0, 'f', 1); break;
    }
    return QStringLiteral("%1  %2  [%3] %4%")
        .arg(testPhaseName(p.phase), -8)
        .arg(figure, 14)
        .arg(bar)
        .arg(int(p.fraction * 100), 3);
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
            target = parseTarget(arg.trimmed());
            if (!target) {
                printError(QStringLiteral("norvalin test: not a host or host:port: '%1'").arg(arg));
                printError(usageText());
                co_return kExitUsage;
            }
        }
    }

    SettingsService settings(std::make_unique<IniPreferences>());
    try {
        co_await settings.load();
    } catch (const std::exception &e) {
        printError(QStringLiteral("norvalin test: settings could not be read (%1); using the default name")
                       .arg(QString::fromUtf8(e.what())));
    }
    HistoryStore history;
    NorvalinDiscovery discovery;
    ClientController::Collaborators deps;
    deps.deviceNameSource = [&settings] { return settings.deviceName(); };
    deps.discovery = &discovery;
    deps.history = &history;
    ClientController controller(std::move(deps));

    if (target) {
        if (!co_await controller.addManualServer(target->host, target->port)) {
            // The test's own identity check says what is wrong with the address.
            controller.select(DiscoveredServer{QString(), QString(), target->host, target->port});
        }
    } else {
        try {
            co_await controller.startBrowsing();
        } catch (const std::exception &e) {
            printError(QStringLiteral("norvalin test: cannot look for servers: %1").arg(QString::fromUtf8(e.what())));
            co_return kExitFailed;
        }
        co_await QCoro::sleepFor(kBrowseTime);
        const QList<DiscoveredServer> found = discovery.servers();
        co_await controller.stopBrowsing();
        if (found.isEmpty()) {
            printError(QStringLiteral("norvalin test: no Norvalin server found on this network; give its address"));
            co_return kExitFailed;
        }
        if (found.size() > 1) {
            printError(QStringLiteral("norvalin test: %1 servers found; choose one:").arg(found.size()));
            for (const DiscoveredServer &server : found) {
                printError(QStringLiteral("  %1:%2  %3").arg(server.host).arg(server.port).arg(server.name));
            }
            co_return kExitUsage;
        }
        controller.select(found.first());
        target = Target{found.first().host, found.first().port, found.first().baseUrl()};
    }

    TerminationSignals signals;
    bool cancelled = false;
    QObject::connect(&signals, &TerminationSignals::received, &signals, [&] {
        cancelled = true;
        controller.cancelTest();
    });
    QObject::connect(&controller, &ClientController::changed, &controller, [&] {
        if (controller.phase() != ClientController::Phase::testing || cancelled) return;
        TestProgress p;
        p.phase = controller.reportPhase();
        p.downloadMbps = controller.download();
        p.uploadMbps = controller.upload();
        p.fraction = controller.progress();
        printLiveLine(liveLine(p));
    });
    TestPhase lastPhase = TestPhase::ping;
    QObject::connect(&controller, &ClientController::changed, &controller, [&] {
        if (controller.phase() == ClientController::Phase::testing) lastPhase = controller.reportPhase();
    });

    co_await controller.runTest();
    clearLiveLine();
    for (auto waited = std::chrono::milliseconds(0); controller.pendingHistoryWrites() > 0 && waited < kWindDownLimit;
         waited += std::chrono::milliseconds(20)) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    history.close();

    if (cancelled || controller.phase() == ClientController::Phase::browsing) {
        if (json) {
            printJson({{"error", "cancelled"}, {"failed_phase", testPhaseName(lastPhase).toStdString()}});
        }
        printError(QStringLiteral("norvalin test: cancelled"));
        co_return kExitFailed;
    }
    if (controller.phase() == ClientController::Phase::error) {
        const QString text = controller.errorMessage().value_or(QStringLiteral("unknown failure"));
        const std::optional<TestProgress> &report = controller.finalReport();
        const QString phase = testPhaseName(report && report->failedPhase ? *report->failedPhase : TestPhase::ping);
        if (json) {
            printJson({{"error", text.toStdString()}, {"failed_phase", phase.toStdString()}});
        }
        printError(text);
        co_return kExitFailed;
    }
    const TestProgress final = *controller.finalReport();
    if (json) {
        nlohmann::ordered_json out;
        out["download_mbps"] = final.downloadMbps;
        out["upload_mbps"] = final.uploadMbps;
        out["ping_ms"] = final.pingMs;
        out["jitter_ms"] = final.jitterMs;
        out["server"] = {{"host", target->host.toStdString()}, {"port", target->port}};
        printJson(out);
    } else {
        printLine(QStringLiteral("Download  %1 Mbit/s").arg(final.downloadMbps, 0, 'f', 1));
        printLine(QStringLiteral("Upload    %1 Mbit/s").arg(final.uploadMbps, 0, 'f', 1));
        printLine(QStringLiteral("Ping      %1 ms").arg(final.pingMs, 0, 'f', 2));
        printLine(QStringLiteral("Jitter    %1 ms").arg(final.jitterMs, 0, 'f', 2));
    }
    co_return kExitOk;
}

} // namespace norvalin::cli
