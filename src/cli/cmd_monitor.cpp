// `norvalin monitor (--lan HOST[:PORT] | --internet) --interval MINUTES [--json] [--notify]
// [--metrics [HOST:]PORT]`: scheduled monitoring without a window, until SIGINT or SIGTERM.
// Every run is stored in the history like a test started by hand; each run prints one line
// (one JSON object with --json), and an alert also goes to the desktop with --notify.
#include "cli/commands.h"
#include "cli/internet_agreement.h"
#include "cli/output.h"
#include "client/lan_runner.h"
#include "core/formatting.h"
#include "core/lan_addresses.h"
#include "core/or_null.h"
#include "core/settings_service.h"
#include "history/history_entries.h"
#include "internet/internet_consent.h"
#include "internet/internet_controller.h"
#include "internet/internet_service.h"
#include "monitor/consent_check.h"
#include "monitor/desktop_monitor_alerter.h"
#include "monitor/monitor_session.h"
#include "monitor/monitor_copy.h"
#include "monitor/monitor_metrics.h"
#include "platform/http_server.h"
#include "platform/termination_signals.h"
#include "protocol/host_port.h"
#include "server/norvalin_server.h"
#include "services/app_services.h"
#include "core/typed_address.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace norvalin::cli {

namespace {

QString usageText()
{
    return QStringLiteral("usage: norvalin monitor (--lan HOST[:PORT] | --internet) --interval MINUTES [--json] [--notify]\n"
                          "                        [--metrics [HOST:]PORT] [--agree] [--service URL] [--ca-file PEM]");
}

constexpr int kMaxIntervalMinutes = 7 * 24 * 60;

struct MetricsAddress {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;
};

// "9464", ":9464" or "HOST:9464" with HOST an IPv4 address; loopback without a host.
std::optional<MetricsAddress> parseMetricsAddress(const QString &text)
{
    MetricsAddress address;
    QString port = text.trimmed();
    const qsizetype colon = port.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString host = port.left(colon).trimmed();
        port = port.mid(colon + 1);
        if (!host.isEmpty()) {
            const std::optional<IpAddress> parsed = parseIpAddress(host);
            if (!parsed) return std::nullopt;
            address.host = parsed->toString();
        }
    }
    const std::optional<int> number = parsePort(port);
    if (!number) return std::nullopt;
    address.port = quint16(*number);
    return address;
}

// A test-only override: a positive whole number from the environment.
std::optional<int> positiveFromEnvironment(const char *name)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}

nlohmann::ordered_json sampleJson(const MonitorSample &s)
{
    return {{"at", utcTimestamp(s.at).toStdString()},
            {"download_mbps", orNull(s.downloadMbps)},
            {"upload_mbps", orNull(s.uploadMbps)},
            {"ping_ms", orNull(s.pingMs)},
            {"jitter_ms", orNull(s.jitterMs)},
            {"error", orNull(s.error)}};
}

nlohmann::ordered_json snapshotJson(const MonitorTarget &target, const MonitorSnapshot &snap, bool final, bool newAlert)
{
    const MonitorAssessment &a = snap.assessment;
    nlohmann::ordered_json out;
    out["event"] = final ? "stopped" : "run";
    out["target"] = target.label().toStdString();
    out["interval_seconds"] = std::chrono::duration_cast<std::chrono::seconds>(snap.interval).count();
    out["runs"] = snap.samples.size();
    out["latest"] = snap.samples.isEmpty() ? nlohmann::ordered_json(nullptr) : sampleJson(snap.samples.last());
    out["assessment"] = {{"baseline_mbps", orNull(a.baselineMbps)},
                         {"baseline_runs", a.baselineRuns},
                         {"runs_below", a.runsBelow},
                         {"failed_runs", a.failedRuns},
                         {"runs_until_ready", a.runsUntilReady},
                         {"should_alert", a.shouldAlert},
                         {"below_since", orNull(a.belowSince, utcTimestamp)},
                         {"latest_mbps", orNull(a.latestMbps)}};
    out["progress"] = monitorProgressLine(a, Reader::json).toStdString();
    out["paused"] = snap.paused;
    out["missed_runs"] = snap.missedRuns;
    if (snap.lastAlert) {
        const MonitorAlert &alert = *snap.lastAlert;
        out["alert"] = {{"at", utcTimestamp(alert.at).toStdString()},
                        {"title", monitorAlertTitle(alert, Reader::json).toStdString()},
                        {"body", monitorAlertBody(alert, Reader::json).toStdString()},
                        {"baseline_mbps", alert.baselineMbps},
                        {"latest_mbps", alert.latestMbps},
                        {"runs_below", alert.runsBelow},
                        {"drop_percent", alert.dropPercent()}};
    } else {
        out["alert"] = nullptr;
    }
    out["new_alert"] = newAlert;
    return out;
}

QString runLine(const MonitorSnapshot &snap)
{
    const MonitorSample &s = snap.samples.last();
    const QString time = s.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString figures;
    if (s.isMeasured()) {
        figures = QCoreApplication::translate("CliMonitor", "download %1 Mbps, upload %2 Mbps, ping %3")
                      .arg(localeNumber(*s.downloadMbps, 1), localeNumber(s.uploadMbps.value_or(0), 1),
                           formatMs(s.pingMs));
    } else {
        figures = QCoreApplication::translate("CliMonitor", "Couldn't complete — %1").arg(monitorFailureText(s));
    }
    return QStringLiteral("%1  %2  %3").arg(time, figures, monitorProgressLine(snap.assessment));
}

// Read afresh before every internet run: `norvalin settings` may have withdrawn the
// agreement while this command runs.
QCoro::Task<bool> agreementStillOnRecord(QPointer<SettingsService> settings)
{
    if (!settings) co_return false;
    try {
        co_await settings->load();
    } catch (const std::exception &e) {
        printError(QCoreApplication::translate("CliMonitor", "norvalin monitor: settings could not be read again (%1)").arg(QString::fromUtf8(e.what())));
    }
    const bool onRecord = co_await agreementOnRecord(settings);
    co_return onRecord;
}

} // namespace

QCoro::Task<int> monitorCommand(QStringList args)
{
    std::optional<MonitorTarget> target;
    std::optional<int> intervalMinutes;
    std::optional<MetricsAddress> metricsAddress;
    bool json = false;
    bool notify = false;
    bool agree = false;
    bool lanGiven = false;
    std::optional<QString> serviceUrl;
    std::optional<QString> caFile;
    auto usage = [](const QString &why) {
        if (!why.isEmpty()) printError(QCoreApplication::translate("CliMonitor", "norvalin monitor: %1").arg(why));
        printError(usageText());
        return kExitUsage;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QStringLiteral("--json")) {
            json = true;
        } else if (arg == QStringLiteral("--notify")) {
            notify = true;
        } else if (arg == QStringLiteral("--agree")) {
            agree = true;
        } else if (arg == QStringLiteral("--internet") && !target) {
            target = MonitorTarget::internet();
        } else if (arg == QStringLiteral("--lan") && hasValue && !target) {
            const QString text = args.at(++i).trimmed();
            const std::optional<HostPort> address = parseHostPort(text, kFirstServerPort);
            if (!address) co_return usage(QCoreApplication::translate("CliMonitor", "not a host or host:port: '%1'").arg(text));
            if (const std::optional<QString> error = typedHostError(address->host)) co_return usage(*error);
            target = MonitorTarget::lanPeer(address->host, address->port);
            lanGiven = true;
        } else if (arg == QStringLiteral("--interval") && hasValue) {
            bool ok = false;
            const int minutes = args.at(++i).trimmed().toInt(&ok);
            if (!ok || minutes < 1 || minutes > kMaxIntervalMinutes) {
                co_return usage(QCoreApplication::translate("CliMonitor", "the interval is a whole number of minutes from 1 to %1").arg(kMaxIntervalMinutes));
            }
            intervalMinutes = minutes;
        } else if (arg == QStringLiteral("--metrics") && hasValue) {
            metricsAddress = parseMetricsAddress(args.at(++i));
            if (!metricsAddress) co_return usage(QCoreApplication::translate("CliMonitor", "--metrics takes [HOST:]PORT with an IPv4 HOST"));
        } else if ((arg == QStringLiteral("--service") || arg == QStringLiteral("--ca-file")) && hasValue) {
            (arg == QStringLiteral("--service") ? serviceUrl : caFile) = args.at(++i);
        } else {
            co_return usage({});
        }
    }
    if (!target) co_return usage(QCoreApplication::translate("CliMonitor", "give --lan HOST[:PORT] or --internet"));
    if (!intervalMinutes) co_return usage(QCoreApplication::translate("CliMonitor", "give --interval MINUTES"));
    if (lanGiven && (agree || serviceUrl || caFile)) {
        co_return usage(QCoreApplication::translate("CliMonitor", "--agree, --service and --ca-file belong to --internet"));
    }
    std::chrono::milliseconds interval = std::chrono::minutes(*intervalMinutes);
    if (const auto seconds = positiveFromEnvironment("NORVALIN_MONITOR_INTERVAL_SECONDS")) {
        interval = std::chrono::seconds(*seconds);
    }

    AppServices services; // closes the history store at the end
    if (const std::optional<QString> failure = co_await services.loadSettings()) {
        printError(QCoreApplication::translate("CliMonitor", "norvalin monitor: settings could not be read (%1)").arg(*failure));
    }
    SettingsService *settings = services.settings();

    MonitorSessionOptions options;
    if (target->kind == MonitorTargetKind::internet) {
        options.service = InternetServiceOverride{serviceUrl, caFile};
        const InternetServiceCheck check = resolveInternetService(settings, options.service);
        if (!check.service) {
            printError(QCoreApplication::translate("CliMonitor", "norvalin monitor: %1").arg(check.message));
            co_return kExitUsage;
        }
        if (agree) {
            const bool recorded =
                co_await recordInternetAgreement(QStringLiteral("monitor"), settings, check.service->host(), json);
            if (!recorded) co_return kExitFailed;
        }
        options.consent = InternetTestConsent::granted(*settings);
        if (!options.consent) {
            // Nothing is started, so nothing is sent.
            if (json) printJson({{"error", InternetController::kNoConsentText.toStdString()}});
            printError(internetNoConsentMessage());
            co_return kExitFailed;
        }
    }
    if (const auto windowMs = positiveFromEnvironment("NORVALIN_MONITOR_LAN_WINDOW_MS")) {
        // Lets a test watch many short runs; the grace keeps its share of the default.
        const std::chrono::milliseconds window(*windowMs);
        options.engine.lanEngine = [window](QString baseUrl) {
            return std::make_unique<SpeedTestRunner>(std::move(baseUrl), 4, window, window / 8);
        };
    }
    if (notify) options.alerter = std::make_shared<DesktopMonitorAlerter>();
    else options.alerter = std::make_shared<NoopMonitorAlerter>();
    QPointer<SettingsService> watched(settings);
    options.agreementCheck = [watched] { return agreementStillOnRecord(watched); };

    MadeMonitorSession made = services.makeMonitorSession(*target, interval, std::move(options));
    if (!made.session) {
        // The service stopped holding since it was checked above (its authority's file went).
        printError(QCoreApplication::translate("CliMonitor", "norvalin monitor: %1").arg(made.service.message));
        co_return kExitUsage;
    }
    const MonitorSession &session = *made.session;
    MonitorScheduler &scheduler = session.scheduler();
    // The wait between runs ends early when the command is told to stop.
    auto wake = std::make_shared<QTimer>();
    wake->setSingleShot(true);
    scheduler.delay = [wake](std::chrono::milliseconds wait) -> QCoro::Task<void> {
        wake->start(wait);
        co_await qCoro(wake.get()).waitForTimeout();
    };

    std::unique_ptr<HttpServer> metrics;
    if (metricsAddress) {
        QPointer<MonitorScheduler> watched(&scheduler);
        metrics = std::make_unique<HttpServer>([watched](const HttpRequestHead &head) {
            HttpExchange exchange;
            if (head.method == "GET" && head.path == QStringLiteral("metrics") && watched) {
                HttpReply reply = HttpReply::text(200, formatMonitorMetrics(monitorMetricsOf(*watched)));
                reply.headers.append({QByteArrayLiteral("Content-Type"), QByteArray(kPrometheusContentType)});
                exchange.immediate = reply;
            } else {
                HttpReply reply = HttpReply::text(404, QByteArrayLiteral("Not found\n"));
                reply.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain; charset=utf-8")});
                exchange.immediate = reply;
            }
            return exchange;
        });
        try {
            metrics->listen(metricsAddress->port, metricsAddress->host);
        } catch (const std::exception &e) {
            printError(QCoreApplication::translate("CliMonitor", "norvalin monitor: the metrics cannot be served: %1").arg(QString::fromUtf8(e.what())));
            co_return kExitFailed;
        }
        printError(QCoreApplication::translate("CliMonitor", "Metrics at http://%1:%2/metrics").arg(metricsAddress->host).arg(metrics->port()));
    }

    qint64 alertsShown = 0;
    QObject::connect(&scheduler, &MonitorScheduler::snapshotReady, &scheduler,
                     [&](const MonitorSnapshot &snap) {
                         const bool final = !scheduler.isRunning();
                         const bool newAlert = scheduler.alertsTotal() > alertsShown;
                         alertsShown = scheduler.alertsTotal();
                         if (json) {
                             printJson(snapshotJson(scheduler.target(), snap, final, newAlert));
                         } else if (!final && !snap.samples.isEmpty()) {
                             printLine(runLine(snap));
                             if (newAlert && snap.lastAlert) {
                                 //: %1 the alert's title, %2 its sentences
                                 printLine(QCoreApplication::translate("CliMonitor", "Alert: %1. %2").arg(monitorAlertTitle(*snap.lastAlert),
                                                                              monitorAlertBody(*snap.lastAlert)));
                             }
                         }
                         if (session.consentWithdrawn() && !final) {
                             printError(QCoreApplication::translate("CliMonitor", "norvalin monitor: the agreement to the internet test was "
                                                                      "withdrawn, so monitoring stopped; nothing more was sent."));
                             scheduler.stop();
                         }
                     });
    QObject::connect(&scheduler, &MonitorScheduler::failed, &scheduler, [](const QString &error) {
        printError(QCoreApplication::translate("CliMonitor", "norvalin monitor: monitoring failed: %1").arg(error));
    });

    TerminationSignals signals;
    bool stoppedBySignal = false;
    QObject::connect(&signals, &TerminationSignals::received, &signals, [&] {
        stoppedBySignal = true;
        scheduler.stop();
        if (wake->isActive()) wake->start(0);
    });

    if (!json) {
        //: %1 what is monitored, %2 the interval ("5 minutes")
        printError(QCoreApplication::translate("CliMonitor", "Monitoring %1 every %2; Ctrl-C stops.").arg(monitorTargetName(scheduler.target()), monitorIntervalLabel(interval)));
    }
    scheduler.start();
    if (scheduler.isRunning()) co_await qCoro(&scheduler, &MonitorScheduler::finished);
    if (metrics) metrics->close();
    co_return stoppedBySignal ? kExitOk : kExitFailed;
}

} // namespace norvalin::cli
