#include "platform/sleep_watch.h"

#include "core/logging.h"

namespace norvalin {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSignal = QStringLiteral("PrepareForSleep");

} // namespace

SleepWatch::SleepWatch(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
    if (m_bus.isConnected()) {
        m_watching = m_bus.connect(kService, kPath, kInterface, kSignal, this, SLOT(prepareForSleep(bool)));
    }
    if (!m_watching) qCInfo(lcPlatform) << "SleepWatch: logind's sleep signal is out of reach; sleep goes unnoticed";
}

SleepWatch::~SleepWatch()
{
    if (m_watching) m_bus.disconnect(kService, kPath, kInterface, kSignal, this, SLOT(prepareForSleep(bool)));
}

void SleepWatch::prepareForSleep(bool sleeping)
{
    if (m_asleep == sleeping) return;
    m_asleep = sleeping;
    Q_EMIT sleepingChanged(sleeping);
}

} // namespace norvalin
