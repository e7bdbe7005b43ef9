#pragma once
// How a raised alert reaches the user beyond the monitor's own snapshot.
#include "monitor/monitor_types.h"

#include <qcoro/qcorotask.h>

namespace norvalin {

class MonitorAlerter {
public:
    virtual ~MonitorAlerter() = default;
    // Delivers one alert; the scheduler waits for it. A failure costs only a log line.
    virtual QCoro::Task<void> alert(MonitorAlert alert) = 0;
};

// Shows nothing: the alert is seen only where the snapshots are shown.
class NoopMonitorAlerter : public MonitorAlerter {
public:
    QCoro::Task<void> alert(MonitorAlert) override { co_return; }
};

} // namespace norvalin
