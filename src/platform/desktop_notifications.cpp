#include "platform/desktop_notifications.h"

#include "core/errors.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>
#include <qcoro/qcorodbus.h>

namespace norvalin {

QCoro::Task<quint32> sendDesktopNotification(DesktopNotification n, QDBusConnection bus, std::chrono::milliseconds limit)
{
    if (!bus.isConnected()) throw Error::generic(QStringLiteral("no session bus"));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's default)
    call << n.appName << quint32(0) << n.appIcon << n.summary << n.body << QStringList() << QVariantMap() << qint32(-1);
    const QDBusPendingCall pending = bus.asyncCall(call, int(limit.count()));
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        throw Error::generic(QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage()));
    }
    const QVariantList args = reply.arguments();
    co_return args.isEmpty() ? 0u : args.constFirst().toUInt();
}

} // namespace norvalin
