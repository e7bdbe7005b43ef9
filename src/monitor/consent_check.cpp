#include "monitor/consent_check.h"

#include "core/settings_service.h"
#include "internet/internet_consent.h"
#include "monitor/engine_runner.h"

namespace norvalin {

namespace {

QCoro::Task<MonitorSample> checkedRun(MonitorRun run, std::function<QCoro::Task<bool>()> agreed,
                                      std::function<void()> withdrawn, MonitorTarget target)
{
    if (target.kind == MonitorTargetKind::internet) {
        const bool onRecord = co_await agreed();
        if (!onRecord) {
            if (withdrawn) withdrawn();
            MonitorSample sample;
            sample.at = QDateTime::currentDateTime();
            sample.error = monitorNoConsentText();
            co_return sample;
        }
    }
    MonitorSample sample = co_await run(std::move(target));
    co_return sample;
}

} // namespace

MonitorRun consentCheckedRun(MonitorRun run, std::function<QCoro::Task<bool>()> agreed, std::function<void()> withdrawn)
{
    return [run = std::move(run), agreed = std::move(agreed), withdrawn = std::move(withdrawn)](MonitorTarget target) {
        return checkedRun(run, agreed, withdrawn, std::move(target));
    };
}

QCoro::Task<bool> agreementOnRecord(QPointer<SettingsService> settings)
{
    co_return settings && InternetTestConsent::granted(*settings) != nullptr;
}

} // namespace norvalin
