#pragma once
// One monitoring session, made the same way for the monitor page and `norvalin monitor`: the
// engine for its target (an internet target against the resolved service and its extra
// authority), the agreement asked again before every internet run, the alerter, and the
// scheduler that follows the computer's sleep. The caller asks for the agreement first (a
// dialog or the command's --agree), then makes the session and starts its scheduler.
#include "internet/internet_service.h"
#include "monitor/engine_runner.h"
#include "monitor/monitor_scheduler.h"
#include "monitor/monitor_types.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace norvalin {

class HistoryStore;
class InternetTestConsent;
class SettingsService;
class SleepWatch;

// What every session of one application is made from; filled by AppServices, and by tests
// that give an engine of their own.
struct MonitorSessionSources {
    QPointer<SettingsService> settings;
    QPointer<HistoryStore> history;
    // The engine of a session; default: engineRunner.
    std::function<MonitorEngine(const InternetTestConsent *consent, QPointer<HistoryStore> store,
                                MonitorEngineOptions options)>
        engine;
    // How the alerts are delivered when the session gives no alerter; default: desktop notifications.
    std::function<std::shared_ptr<MonitorAlerter>()> alerter;
    // A last look at each new scheduler before it is handed out (tests shorten its delay).
    std::function<void(MonitorScheduler &scheduler)> schedulerSetup;
    // Watches the computer's sleep; default: logind on the system bus, one watch per session.
    std::shared_ptr<SleepWatch> sleepWatch;
};

// What one session is made with beyond its target and interval.
struct MonitorSessionOptions {
    // The agreement's token for an internet target; without it every run fails unsent.
    const InternetTestConsent *consent = nullptr;
    // The service a command names instead of the setting.
    InternetServiceOverride service;
    // Asked before every internet run; default: whether the settings hold the agreement now.
    std::function<QCoro::Task<bool>()> agreementCheck;
    // Default: the sources' alerter.
    std::shared_ptr<MonitorAlerter> alerter;
    // The engine's own options; its internetService is the resolved one.
    MonitorEngineOptions engine;
};

class MonitorSession {
public:
    MonitorSession(std::shared_ptr<SleepWatch> sleep, std::unique_ptr<MonitorScheduler> scheduler,
                   std::shared_ptr<bool> withdrawn);
    ~MonitorSession();
    MonitorSession(const MonitorSession &) = delete;
    MonitorSession &operator=(const MonitorSession &) = delete;

    MonitorScheduler &scheduler() const { return *m_scheduler; }
    // The latest internet run found the agreement withdrawn and sent nothing.
    bool consentWithdrawn() const { return *m_withdrawn; }

private:
    std::shared_ptr<SleepWatch> m_sleep; // outlives the scheduler that follows it
    std::unique_ptr<MonitorScheduler> m_scheduler;
    std::shared_ptr<bool> m_withdrawn;
};

struct MadeMonitorSession {
    std::unique_ptr<MonitorSession> session; // none when the internet service does not hold
    // For an internet target: the resolved service, or why it does not hold.
    InternetServiceCheck service;
};

// The session for target every interval; an internet target watches the resolved service's
// host. Its scheduler is not started yet.
MadeMonitorSession makeMonitorSession(const MonitorSessionSources &sources, MonitorTarget target,
                                      std::chrono::milliseconds interval, MonitorSessionOptions options);

// Makes the session of each Start of the monitor page; filled by the composition root.
class MonitorSessions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
public:
    using Factory = std::function<MadeMonitorSession(MonitorTarget target, std::chrono::milliseconds interval,
                                                     MonitorSessionOptions options)>;

    explicit MonitorSessions(Factory make = {}, QObject *parent = nullptr) : QObject(parent), make(std::move(make)) {}

    Factory make;
};

} // namespace norvalin
