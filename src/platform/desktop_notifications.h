#pragma once
// Desktop notifications over the org.freedesktop.Notifications interface of the session bus.
#include <QDBusConnection>
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace norvalin {

struct DesktopNotification {
    QString appName = QStringLiteral("Norvalin");
    QString appIcon = QStringLiteral("org.norvalin.Norvalin");
    QString summary;
    QString body;
};

// Shows one notification on `bus`; gives the id the service assigned. Throws Error when no
// notification service answers within `limit` or it refuses the call.
QCoro::Task<quint32> sendDesktopNotification(DesktopNotification notification, QDBusConnection bus,
                                             std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace norvalin
