#include "measure/throughput_meter.h"

namespace norvalin {

void ThroughputMeter::addBytesAt(qint64 n, Clock::time_point now)
{
    if (!m_firstByteAt) {
        m_firstByteAt = now;
    }
    if (now - *m_firstByteAt < m_grace) {
        return;
    }
    if (!m_measureStart) {
        m_measureStart = now; // this call is the first one counted
    }
    m_countedBytes += n;
}

double ThroughputMeter::mbpsAt(Clock::time_point now) const
{
    if (!m_measureStart) {
        return 0.0;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - *m_measureStart).count();
    if (elapsed <= 0) {
        return 0.0;
    }
    // Bits per microsecond are megabits per second.
    return double(m_countedBytes) * 8.0 / double(elapsed) * overheadFactor;
}

} // namespace norvalin
