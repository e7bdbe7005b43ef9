#pragma once
// The engine a monitoring session runs: one LAN or internet test per call, each with a new
// engine object, recorded in the history like a test started by hand (a LAN run under the
// target's label, marked as this device when the target is), and turned into one sample. Failures come back as samples with an error, never as exceptions of their own.
#include "monitor/monitor_scheduler.h"

#include "internet/internet_runner.h"
#include "internet/internet_service.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

namespace norvalin {

class HistoryStore;
class InternetTestConsent;
class SpeedTestRunner;

struct MonitorEngine {
    MonitorRun run;
    MonitorCancel cancel;
};

// What the engine is built from beyond the consent and the store; every member has a default.
struct MonitorEngineOptions {
    // The LAN engine for a base address; default: the client's default settings.
    std::function<std::unique_ptr<SpeedTestRunner>(QString baseUrl)> lanEngine;
    // Where the internet test measures; default: the public speed-test service.
    std::optional<InternetService> internetService;
    // The internet engine's settings, service included; default: the engine's defaults
    // against internetService.
    std::optional<InternetRunnerSettings> internetSettings;
    std::function<QCoro::Task<QString>()> networkType;                    // default: the system's
    std::function<QCoro::Task<std::optional<QString>>()> networkIdentity; // default: the system's
    std::function<QCoro::Task<QStringList>()> lanCandidates; // this device's LAN addresses; default: the system's
};

// The fixed English of a run's own failures, as samples and JSON carry them; monitorFailureText
// words them for people.
inline constexpr char kMonitorStoppedSource[] = QT_TRANSLATE_NOOP("MonitorCopy", "Stopped before the run finished.");
inline const QString kMonitorStoppedText = QString::fromUtf8(kMonitorStoppedSource);
inline constexpr char kMonitorTestFailedSource[] = QT_TRANSLATE_NOOP("MonitorCopy", "Test failed");
inline const QString kMonitorTestFailedText = QString::fromUtf8(kMonitorTestFailedSource);
// The failure of an internet run without the agreement on record; nothing is sent.
QString monitorNoConsentText();

// consent: the agreement's token for an internet target, nullptr otherwise; store: where
// the runs are recorded, or nullptr.
MonitorEngine engineRunner(const InternetTestConsent *consent, QPointer<HistoryStore> store,
                           MonitorEngineOptions options = {});

} // namespace norvalin
