#pragma once
// Turns counted bytes into megabits per second: bytes that arrive during the grace period
// after the first byte are ignored, the rest are averaged over the time since the first
// counted call and scaled by a fixed factor for protocol overhead.
//
// Time comes from a monotonic clock with microsecond resolution, so a change of the
// system time during a test cannot distort a rate.
#include <QtGlobal>
#include <chrono>
#include <optional>

namespace norvalin {

class ThroughputMeter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double overheadFactor = 1.04;

    explicit ThroughputMeter(std::chrono::microseconds grace) : m_grace(grace) {}

    void addBytes(qint64 n) { addBytesAt(n, Clock::now()); }
    void addBytesAt(qint64 n, Clock::time_point now);

    double mbps() const { return mbpsAt(Clock::now()); }
    double mbpsAt(Clock::time_point now) const;

    std::chrono::microseconds grace() const { return m_grace; }
    std::optional<Clock::time_point> firstByteAt() const { return m_firstByteAt; }
    std::optional<Clock::time_point> measureStart() const { return m_measureStart; }
    qint64 countedBytes() const { return m_countedBytes; }

private:
    std::chrono::microseconds m_grace;
    std::optional<Clock::time_point> m_firstByteAt;
    std::optional<Clock::time_point> m_measureStart;
    qint64 m_countedBytes = 0;
};

} // namespace norvalin
