#pragma once
// Scheduled internet runs ask for the agreement afresh before each one: withdrawing it in
// the settings ends what the schedule would send from then on.
#include "monitor/monitor_scheduler.h"

#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

namespace norvalin {

class SettingsService;

// Runs `run` for a LAN target as it is; for the internet target only while `agreed` says
// the agreement is on record. Without it nothing is sent: the sample fails with
// monitorNoConsentText() and `withdrawn` is told.
MonitorRun consentCheckedRun(MonitorRun run, std::function<QCoro::Task<bool>()> agreed, std::function<void()> withdrawn);

// Whether `settings` hold the agreement now; false once they have gone.
QCoro::Task<bool> agreementOnRecord(QPointer<SettingsService> settings);

} // namespace norvalin
