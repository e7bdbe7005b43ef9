#pragma once
// Follows the computer's sleep through logind: its PrepareForSleep(bool) signal on the
// system bus (org.freedesktop.login1.Manager) comes with true just before the computer
// suspends and with false once it has woken.
#include <QDBusConnection>
#include <QObject>

namespace norvalin {

class SleepWatch : public QObject {
    Q_OBJECT
public:
    // bus: the system bus; tests give a private one.
    explicit SleepWatch(QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);
    ~SleepWatch() override;

    // False when the bus could not be reached: no sleep will be seen.
    bool isWatching() const { return m_watching; }
    bool isAsleep() const { return m_asleep; }

Q_SIGNALS:
    void sleepingChanged(bool sleeping);

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection m_bus;
    bool m_watching = false;
    bool m_asleep = false;
};

} // namespace norvalin
