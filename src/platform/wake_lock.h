#pragma once
// Keeps the display and the machine awake: the session's screensaver is inhibited over
// D-Bus (org.freedesktop.ScreenSaver) and logind holds an idle and sleep inhibitor.
// Where a bus or a service is missing it logs one line and carries on.
#include <QDBusConnection>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

class WakeLock {
public:
    virtual ~WakeLock() = default;
    virtual QCoro::Task<void> enable() = 0;
    virtual QCoro::Task<void> disable() = 0;
};

class DBusWakeLock final : public WakeLock {
public:
    // The buses default to the session and system buses of the environment.
    DBusWakeLock(std::optional<QDBusConnection> sessionBus = std::nullopt,
                 std::optional<QDBusConnection> systemBus = std::nullopt);
    ~DBusWakeLock() override;

    QCoro::Task<void> enable() override;
    QCoro::Task<void> disable() override;

    bool screenSaverInhibited() const { return m_cookie.has_value(); }
    bool sleepInhibited() const { return m_inhibitorFd >= 0; }

private:
    QDBusConnection m_session;
    QDBusConnection m_system;
    std::optional<uint> m_cookie;
    int m_inhibitorFd = -1;
    bool m_enabled = false;
};

} // namespace norvalin
