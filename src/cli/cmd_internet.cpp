// `norvalin internet [--json] [--agree] [--service URL] [--ca-file PEM]`: one internet test
// through the internet test's controller, which stores the result like the window does.
// Without the user's agreement on record it sends nothing at all.
#include "cli/commands.h"
#include "cli/internet_agreement.h"
#include "cli/output.h"
#include "core/errors.h"
#include "core/formatting.h"
#include "core/or_null.h"
#include "history/history_entries.h"
#include "internet/internet_consent.h"
#include "internet/internet_controller.h"
#include "measure/processor_load.h"
#include "platform/termination_signals.h"
#include "services/app_services.h"

#include <QCoreApplication>
#include <QLocale>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace norvalin::cli {

namespace {

QString usageText()
{
    return QStringLiteral("usage: norvalin internet [--json] [--agree] [--service URL] [--ca-file PEM]");
}

QString ms(const std::optional<double> &value)
{
    return value ? QCoreApplication::translate("CliInternet", "%1 ms").arg(localeNumber(*value, 1)) : QStringLiteral("–");
}

std::optional<QString> processorNoteOf(const InternetTestResult &r)
{
    const QString note = processorNote(ProcessorLimits{r.processorLimited, false});
    return note.isEmpty() ? std::nullopt : std::optional<QString>(note);
}

nlohmann::ordered_json resultJson(const InternetController &c)
{
    const InternetTestResult &r = *c.result();
    const LatencyUnderLoadSummary &lul = r.latencyUnderLoad;
    nlohmann::ordered_json out;
    out["download_mbps"] = r.downloadMbps;
    out["upload_mbps"] = r.uploadMbps;
    out["ping_ms"] = r.pingMs;
    out["jitter_ms"] = orNull(r.jitterMs);
    addLatencyUnderLoadJson(out, lul);
    const auto &trace = c.trace();
    out["location"] = trace ? orNull(trace->colo) : nlohmann::ordered_json(nullptr);
    out["public_ip"] = trace ? orNull(trace->ip) : nlohmann::ordered_json(nullptr);
    if (const auto &a = c.assessment()) {
        out["bottleneck"] = {
            {"verdict", bottleneckCaseName(a->verdict).toStdString()},
            {"sentence", a->sentence(Reader::json).toStdString()},
            {"cause_note", orNull(a->causeNote(Reader::json))},
            {"evidence", bottleneckEvidence(*a, QDateTime::currentDateTime(), Reader::json).toStdString()},
            {"lan_mbps", orNull(a->lanMbps)},
            {"lan_measured_at", a->lanMeasuredAt ? nlohmann::ordered_json(utcTimestamp(*a->lanMeasuredAt).toStdString())
                                                 : nlohmann::ordered_json(nullptr)},
        };
    } else {
        out["bottleneck"] = nullptr;
    }
    out["upload_accounting_ratio"] = orNull(r.uploadAccountingRatio);
    out["network_type"] = c.networkType().toStdString();
    out["processor_limited"] = {{"this_device", r.processorLimited}};
    out["processor_note"] = orNull(processorNoteOf(r));
    out["samples"] = speedSeriesToJson(r.series);
    return out;
}

void printResult(const InternetController &c)
{
    const InternetTestResult &r = *c.result();
    const LatencyUnderLoadSummary &lul = r.latencyUnderLoad;
    const QLocale locale = figureLocale();
    //: The labels of the result lines are padded to line up their figures
    printLine(QCoreApplication::translate("CliInternet", "Download        %1 Mbit/s").arg(locale.toString(r.downloadMbps, 'f', 1)));
    printLine(QCoreApplication::translate("CliInternet", "Upload          %1 Mbit/s").arg(locale.toString(r.uploadMbps, 'f', 1)));
    printLine(QCoreApplication::translate("CliInternet", "Ping            %1 ms").arg(locale.toString(r.pingMs, 'f', 2)));
    printLine(r.jitterMs ? QCoreApplication::translate("CliInternet", "Jitter          %1 ms").arg(locale.toString(*r.jitterMs, 'f', 2))
                         : QCoreApplication::translate("CliInternet", "Jitter          %1").arg(QStringLiteral("–")));
    printLine(QCoreApplication::translate("CliInternet", "Under load      idle %1, download %2, upload %3")
                  .arg(ms(lul.idle), ms(lul.download), ms(lul.upload)));
    if (lul.grade) {
        //: Bloat is how much the latency rose under load; the grade is a letter from A to F
        printLine(QCoreApplication::translate("CliInternet", "Bloat           %1  grade %2").arg(ms(lul.bloat), gradeLetter(*lul.grade)));
    } else {
        printLine(QCoreApplication::translate("CliInternet", "Bloat           %1").arg(ms(lul.bloat)));
    }
    if (const auto rpm = lul.responsivenessRpm()) {
        printLine(QCoreApplication::translate("CliInternet", "Responsiveness  %1 round trips per minute under load").arg(QLocale().toString(*rpm)));
    }
    const auto &trace = c.trace();
    if (trace && trace->colo) {
        //: %1 is the code of the service's data centre that answered, e.g. FRA
        printLine(QCoreApplication::translate("CliInternet", "Answered from   %1").arg(*trace->colo));
    }
    if (const auto &a = c.assessment()) {
        printLine(QString());
        printLine(a->sentence());
        if (const auto note = a->causeNote()) printLine(*note);
        printLine(bottleneckEvidence(*a));
    }
    if (const auto note = processorNoteOf(r)) printLine(*note);
    printRateChart(r.series);
}

// Whether the run failed on the TLS handshake (the service's certificate, most often), by
// the failure's kind or that of the failure it sums up; never by its words.
bool failedOnTls(const std::exception_ptr &failure)
{
    std::exception_ptr next = failure;
    for (int depth = 0; next && depth < 8; ++depth) {
        try {
            std::rethrow_exception(next);
        } catch (const Error &e) {
            if (e.kind() == Error::Kind::Tls) return true;
            next = e.cause();
        } catch (...) {
            return false;
        }
    }
    return false;
}

} // namespace

QCoro::Task<int> internetCommand(QStringList args)
{
    bool json = false;
    bool agree = false;
    std::optional<QString> serviceUrl;
    std::optional<QString> caFile;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QStringLiteral("--json")) {
            json = true;
        } else if (arg == QStringLiteral("--agree")) {
            agree = true;
        } else if ((arg == QStringLiteral("--service") || arg == QStringLiteral("--ca-file")) && i + 1 < args.size()) {
            (arg == QStringLiteral("--service") ? serviceUrl : caFile) = args.at(++i);
        } else {
            printError(usageText());
            co_return kExitUsage;
        }
    }

    AppServices services;
    if (const std::optional<QString> failure = co_await services.loadSettings()) {
        printError(QCoreApplication::translate("CliInternet", "norvalin internet: settings could not be read (%1)").arg(*failure));
    }
    SettingsService *settings = services.settings();
    const InternetServiceCheck check = resolveInternetService(settings, InternetServiceOverride{serviceUrl, caFile});
    if (!check.service) {
        printError(QStringLiteral("norvalin internet: ") + check.message);
        co_return kExitUsage;
    }
    services.adjustInternet([check](InternetController::Collaborators &deps) { deps.service = [check] { return check; }; });

    if (agree) {
        const bool recorded =
            co_await recordInternetAgreement(QStringLiteral("internet"), settings, check.service->host(), json);
        if (!recorded) co_return kExitFailed;
    }

    InternetController &controller = *services.internetController();
    TerminationSignals signals;
    bool cancelled = false;
    QObject::connect(&signals, &TerminationSignals::received, &signals, [&] {
        cancelled = true;
        controller.cancel();
    });
    InternetPhase lastPhase = InternetPhase::ping;
    QObject::connect(&controller, &InternetController::progressed, &controller, [&](const InternetTestProgress &p) {
        lastPhase = p.phase;
        if (!cancelled) printLiveProgress(p, true);
    });

    co_await controller.run();
    // The result is finished (trace, comparison, history row) before it is shown.
    while (controller.pendingFinishes() > 0) {
        co_await qCoro(&controller, &InternetController::finishEnded);
    }
    // The last connections and latency probes close a moment after the run.
    for (int i = 0; i < 100 && controller.hasActiveWork(); ++i) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    clearLiveLine();

    if (controller.uiPhase() == InternetController::UiPhase::error) {
        const QString text = controller.error().value_or(QString());
        const auto failed = controller.failedPhase();
        if (json) {
            printJson({{"error", text.toStdString()},
                       {"failed_phase", failed ? nlohmann::ordered_json(speedPhaseName(*failed).toStdString())
                                               : nlohmann::ordered_json(nullptr)}});
        }
        printError(text);
        if (failedOnTls(controller.failure())) {
            printError(QCoreApplication::translate("CliInternet", "The service's certificate could not be verified, so nothing was measured. "
                                                     "For a private service, name its certificate authority with --ca-file."));
        }
        co_return kExitFailed;
    }
    if (cancelled || controller.uiPhase() != InternetController::UiPhase::result || !controller.result()) {
        if (json) {
            printJson({{"error", "cancelled"}, {"failed_phase", speedPhaseName(lastPhase).toStdString()}});
        }
        printError(QCoreApplication::translate("CliInternet", "norvalin internet: cancelled"));
        co_return kExitFailed;
    }
    // A result that could not be stored is still shown, but the command failed.
    const bool stored = controller.stored();
    if (!stored) printError(QCoreApplication::translate("CliInternet", "norvalin internet: the result could not be stored in the history"));
    if (json) {
        printJson(resultJson(controller));
    } else {
        printResult(controller);
    }
    co_return stored ? kExitOk : kExitFailed;
}

} // namespace norvalin::cli
