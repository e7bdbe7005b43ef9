#include "platform/network_manager.h"

#include "core/logging.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <net/if.h>
#include <qcoro/qcorodbuspendingcall.h>

namespace norvalin {

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kRootPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

struct Failure {};

// One property, or Failure when the call fails or times out.
QCoro::Task<QVariant> property(QDBusConnection bus, QString path, QString interface, QString name,
                               std::chrono::milliseconds limit)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("Get"));
    call << interface << name;
    const QDBusPendingCall pending = bus.asyncCall(call, static_cast<int>(limit.count()));
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // Not running is an ordinary answer; anything else is worth a line.
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")) {
            qCDebug(lcPlatform).noquote() << "NetworkManager: reading" << name << "of" << path
                                          << "failed:" << reply.errorName() << reply.errorMessage();
        }
        throw Failure{};
    }
    co_return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QList<QDBusObjectPath> objectPaths(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    return value.value<QList<QDBusObjectPath>>();
}

bool isLocalInterface(const QString &name)
{
    return !name.isEmpty() && if_nametoindex(name.toLocal8Bit().constData()) != 0;
}

} // namespace

ConnectionKind connectionKindForNmType(const QString &type)
{
    if (type == QLatin1String("802-3-ethernet")) return ConnectionKind::ethernet;
    if (type == QLatin1String("802-11-wireless")) return ConnectionKind::wifi;
    if (type == QLatin1String("gsm") || type == QLatin1String("cdma")) return ConnectionKind::mobile;
    return ConnectionKind::other;
}

QCoro::Task<std::optional<QList<ConnectionKind>>> networkManagerConnectionKinds(
    QDBusConnection bus, std::chrono::milliseconds limit)
{
    if (!bus.isConnected()) co_return std::nullopt;
    try {
        QList<ConnectionKind> kinds;
        const QVariant active = co_await property(bus, kRootPath, kService, QStringLiteral("ActiveConnections"), limit);
        for (const QDBusObjectPath &connection : objectPaths(active)) {
            const QString connectionInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
            const QVariant type = co_await property(bus, connection.path(), connectionInterface, QStringLiteral("Type"), limit);
            const QVariant devices = co_await property(bus, connection.path(), connectionInterface, QStringLiteral("Devices"), limit);
            bool local = false;
            for (const QDBusObjectPath &device : objectPaths(devices)) {
                const QVariant name = co_await property(bus, device.path(), QStringLiteral("org.freedesktop.NetworkManager.Device"),
                                                        QStringLiteral("Interface"), limit);
                if (isLocalInterface(name.toString())) {
                    local = true;
                    break;
                }
            }
            if (local) kinds.append(connectionKindForNmType(type.toString()));
        }
        co_return kinds;
    } catch (const Failure &) {
        co_return std::nullopt;
    }
}

} // namespace norvalin
