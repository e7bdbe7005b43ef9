#include "server/busy_guard.h"

namespace norvalin {

BusyGuard::BusyGuard(Clock clock, std::chrono::milliseconds idleTimeout)
    : m_clock(std::move(clock))
    , m_idleTimeout(idleTimeout)
{
}

bool BusyGuard::busy() const
{
    return m_owner && m_lastActivity && (m_clock() - *m_lastActivity) < m_idleTimeout;
}

std::optional<QString> BusyGuard::ownerIp() const
{
    return busy() ? m_owner : std::nullopt;
}

bool BusyGuard::tryAcquire(const QString &address)
{
    if (busy() && *m_owner != address) {
        return false;
    }
    m_owner = address;
    m_lastActivity = m_clock();
    return true;
}

void BusyGuard::touch(const QString &address)
{
    if (m_owner == address) {
        m_lastActivity = m_clock();
    }
}

} // namespace norvalin
