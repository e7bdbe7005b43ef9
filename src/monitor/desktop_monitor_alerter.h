#pragma once
// Alerts as desktop notifications, so they reach the user while the window is not in
// front. Without a notification service it logs one line and shows nothing from then on.
#include "monitor/monitor_alerter.h"

#include <QDBusConnection>

namespace norvalin {

class DesktopMonitorAlerter : public MonitorAlerter {
public:
    // bus: the session bus unless a test gives its own.
    explicit DesktopMonitorAlerter(QDBusConnection bus = QDBusConnection::sessionBus());
    QCoro::Task<void> alert(MonitorAlert alert) override;
    // True once no service answered: later alerts are not sent.
    bool hasFallenBack() const { return *m_fallenBack; }

private:
    QDBusConnection m_bus;
    std::shared_ptr<bool> m_fallenBack = std::make_shared<bool>(false);
};

} // namespace norvalin
