#include "server/foreground_keeper.h"

namespace norvalin {

ForegroundAction ForegroundServiceState::acquire(ForegroundReason reason)
{
    if (m_reasons.contains(reason)) return ForegroundAction::none;
    const bool wasEmpty = m_reasons.isEmpty();
    m_reasons.insert(reason);
    return wasEmpty ? ForegroundAction::start : ForegroundAction::update;
}

ForegroundAction ForegroundServiceState::release(ForegroundReason reason)
{
    if (!m_reasons.remove(reason)) return ForegroundAction::none;
    return m_reasons.isEmpty() ? ForegroundAction::stop : ForegroundAction::update;
}

ForegroundServiceState &sharedForegroundService()
{
    static ForegroundServiceState state;
    return state;
}

WakeLock &sharedWakeLock()
{
    static DBusWakeLock lock;
    return lock;
}

RealForegroundKeeper::RealForegroundKeeper(ForegroundReason reason, ForegroundServiceState *state, WakeLock *wakeLock)
    : m_reason(reason)
    , m_state(state ? state : &sharedForegroundService())
    , m_wakeLock(wakeLock ? wakeLock : &sharedWakeLock())
{
}

QCoro::Task<void> RealForegroundKeeper::engage()
{
    co_await m_wakeLock->enable();
    m_state->acquire(m_reason);
}

QCoro::Task<void> RealForegroundKeeper::disengage()
{
    m_state->release(m_reason);
    if (m_state->isEmpty()) {
        co_await m_wakeLock->disable();
    }
}

} // namespace norvalin
