#include "platform/wake_lock.h"

#include "core/logging.h"

#include <QDBusInterface>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusReply>
#include <qcoro/qcorodbuspendingcall.h>
#include <unistd.h>

namespace norvalin {

namespace {

const QString kAppName = QStringLiteral("Norvalin");
const QString kReason = QStringLiteral("A network speed test server is running");

} // namespace

DBusWakeLock::DBusWakeLock(std::optional<QDBusConnection> sessionBus, std::optional<QDBusConnection> systemBus)
    : m_session(sessionBus.value_or(QDBusConnection::sessionBus()))
    , m_system(systemBus.value_or(QDBusConnection::systemBus()))
{
}

DBusWakeLock::~DBusWakeLock()
{
    if (m_inhibitorFd >= 0) ::close(m_inhibitorFd);
    // A cookie still held is released by the screensaver when our connection closes.
}

QCoro::Task<void> DBusWakeLock::enable()
{
    if (m_enabled) co_return;
    m_enabled = true;
    if (m_session.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                           QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                           QStringLiteral("org.freedesktop.ScreenSaver"),
                                                           QStringLiteral("Inhibit"));
        call << kAppName << kReason;
        const QDBusReply<uint> reply = co_await m_session.asyncCall(call, 5000);
        if (!reply.isValid()) {
            qCInfo(lcPlatform).noquote() << "WakeLock: screensaver inhibit failed:" << reply.error().message();
        } else {
            m_cookie = reply.value();
        }
    } else {
        qCInfo(lcPlatform) << "WakeLock: no session bus; the display may sleep";
    }
    if (m_system.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                           QStringLiteral("/org/freedesktop/login1"),
                                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                                           QStringLiteral("Inhibit"));
        call << QStringLiteral("idle:sleep") << kAppName << kReason << QStringLiteral("block");
        const QDBusReply<QDBusUnixFileDescriptor> reply = co_await m_system.asyncCall(call, 5000);
        if (!reply.isValid()) {
            qCInfo(lcPlatform).noquote() << "WakeLock: sleep inhibit failed:" << reply.error().message();
        } else if (m_enabled) {
            m_inhibitorFd = ::dup(reply.value().fileDescriptor());
        }
    } else {
        qCInfo(lcPlatform) << "WakeLock: no system bus; the machine may sleep";
    }
}

QCoro::Task<void> DBusWakeLock::disable()
{
    if (!m_enabled) co_return;
    m_enabled = false;
    if (m_inhibitorFd >= 0) {
        ::close(m_inhibitorFd); // closing the descriptor ends logind's inhibitor
        m_inhibitorFd = -1;
    }
    if (std::optional<uint> cookie = std::exchange(m_cookie, std::nullopt)) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                           QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                           QStringLiteral("org.freedesktop.ScreenSaver"),
                                                           QStringLiteral("UnInhibit"));
        call << *cookie;
        const QDBusReply<void> reply = co_await m_session.asyncCall(call, 5000);
        if (!reply.isValid()) {
            qCInfo(lcPlatform).noquote() << "WakeLock: screensaver uninhibit failed:" << reply.error().message();
        }
    }
}

} // namespace norvalin
