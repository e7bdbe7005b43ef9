#include "monitor/desktop_monitor_alerter.h"

#include "core/errors.h"
#include "core/logging.h"
#include "monitor/monitor_copy.h"
#include "platform/desktop_notifications.h"

namespace norvalin {

DesktopMonitorAlerter::DesktopMonitorAlerter(QDBusConnection bus) : m_bus(std::move(bus)) {}

QCoro::Task<void> DesktopMonitorAlerter::alert(MonitorAlert alert)
{
    if (*m_fallenBack) co_return;
    // The alerter may go while the call is waiting; the flag and the bus stay with the call.
    std::shared_ptr<bool> fallenBack = m_fallenBack;
    DesktopNotification notification;
    notification.summary = monitorAlertTitle(alert);
    notification.body = monitorAlertBody(alert);
    try {
        co_await sendDesktopNotification(std::move(notification), m_bus);
    } catch (...) {
        *fallenBack = true;
        qCWarning(lcMonitor).noquote()
            << QStringLiteral("DesktopMonitorAlerter: desktop notification failed: %1; alerts are shown only by Norvalin")
                   .arg(describeException(std::current_exception()));
    }
}

} // namespace norvalin
