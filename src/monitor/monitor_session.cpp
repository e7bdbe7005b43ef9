#include "monitor/monitor_session.h"

#include "core/settings_service.h"
#include "history/history_store.h"
#include "monitor/consent_check.h"
#include "monitor/desktop_monitor_alerter.h"
#include "platform/sleep_watch.h"

namespace norvalin {

MonitorSession::MonitorSession(std::shared_ptr<SleepWatch> sleep, std::unique_ptr<MonitorScheduler> scheduler,
                               std::shared_ptr<bool> withdrawn)
    : m_sleep(std::move(sleep)), m_scheduler(std::move(scheduler)), m_withdrawn(std::move(withdrawn))
{
}

MonitorSession::~MonitorSession() = default;

MadeMonitorSession makeMonitorSession(const MonitorSessionSources &sources, MonitorTarget target,
                                      std::chrono::milliseconds interval, MonitorSessionOptions options)
{
    MadeMonitorSession made;
    if (target.kind == MonitorTargetKind::internet) {
        // The same service, and the same extra authority, as the internet test measures.
        made.service = resolveInternetService(sources.settings, options.service);
        if (!made.service.service) return made;
        options.engine.internetService = made.service.service;
        target = MonitorTarget::internet(made.service.service->host());
    }

    const InternetTestConsent *consent = options.consent;
    MonitorEngine engine = sources.engine ? sources.engine(consent, sources.history, std::move(options.engine))
                                          : engineRunner(consent, sources.history, std::move(options.engine));
    auto withdrawn = std::make_shared<bool>(false);
    MonitorRun run = std::move(engine.run);
    if (consent) {
        std::function<QCoro::Task<bool>()> agreed = std::move(options.agreementCheck);
        if (!agreed) {
            QPointer<SettingsService> settings = sources.settings;
            agreed = [settings] { return agreementOnRecord(settings); };
        }
        run = consentCheckedRun(std::move(run), std::move(agreed), [withdrawn] { *withdrawn = true; });
    }
    std::shared_ptr<MonitorAlerter> alerter = std::move(options.alerter);
    if (!alerter) alerter = sources.alerter ? sources.alerter() : std::make_shared<DesktopMonitorAlerter>();
    auto scheduler = std::make_unique<MonitorScheduler>(std::move(target), interval, std::move(run),
                                                        std::move(engine.cancel), std::move(alerter));
    std::shared_ptr<SleepWatch> sleep = sources.sleepWatch ? sources.sleepWatch : std::make_shared<SleepWatch>();
    scheduler->followSleep(*sleep);
    if (sources.schedulerSetup) sources.schedulerSetup(*scheduler);
    made.session = std::make_unique<MonitorSession>(std::move(sleep), std::move(scheduler), std::move(withdrawn));
    return made;
}

} // namespace norvalin
