#pragma once
// Keeps throughput tests to one client address at a time. The guard is never released
// explicitly: it lapses when its owner has sent or received no test traffic for the
// idle time-out.
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace norvalin {

class BusyGuard {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit BusyGuard(Clock clock = &std::chrono::steady_clock::now,
                       std::chrono::milliseconds idleTimeout = std::chrono::seconds(10));

    bool busy() const;
    std::optional<QString> ownerIp() const;
    bool tryAcquire(const QString &address);
    void touch(const QString &address);

    std::chrono::milliseconds idleTimeout() const { return m_idleTimeout; }

private:
    Clock m_clock;
    std::chrono::milliseconds m_idleTimeout;
    std::optional<QString> m_owner;
    std::optional<std::chrono::steady_clock::time_point> m_lastActivity;
};

} // namespace norvalin
