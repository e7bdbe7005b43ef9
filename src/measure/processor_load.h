#pragma once
// Whether a device's processor, rather than the link, set a throughput figure: this
// process's load sampled through a phase, the rule that reads a series of loads, and the
// sentence that says so.
#include "platform/process_cpu.h"

#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <span>
#include <vector>

namespace norvalin {

inline constexpr std::chrono::milliseconds kProcessorSampleInterval{250};
// A load above this share of one core counts as a busy interval.
inline constexpr double kBusyLoad = 0.9;
// Fewer of this device's intervals than this say nothing.
inline constexpr std::size_t kFewestProcessorIntervals = 2;

// Whether both ends of a test were limited by their processors.
struct ProcessorLimits {
    bool thisDevice = false;
    bool peer = false;
    bool operator==(const ProcessorLimits &) const = default;
};

// The load of each interval between consecutive readings: the processor time used over the
// time passed, as a share of one core (of the one thread that was read, or of the process), or 1 when the
// cgroup's quota throttled the process in that interval (it wanted more than it was given).
std::vector<double> intervalLoads(std::span<const ProcessCpuReading> readings);

// The rule: at least `fewest` loads, and at least half of them above kBusyLoad.
bool processorLimited(std::span<const double> loads, std::size_t fewest = kFewestProcessorIntervals);

// The note under a figure, from the point of view of the device that shows it; empty when
// neither end was limited. Where both were, the first sentence alone.
QString processorNote(ProcessorLimits limits);

// Samples this process's load every interval from start() until stop(). Owns a timer on
// the thread's event loop.
class ProcessorLoadSampler {
public:
    using Reader = std::function<ProcessCpuReading()>;

    // reader: none reads this process and its cgroup.
    explicit ProcessorLoadSampler(std::chrono::milliseconds interval = kProcessorSampleInterval, Reader reader = {});

    // Reads the processor time of the thread the sampler runs on instead of the whole
    // process's: a phase on a measuring thread is limited when that thread is full.
    void measureThisThread(bool on) { m_thisThread = on; }

    // For tests: another reader and interval, set while stopped.
    void setReader(Reader reader) { m_reader = std::move(reader); }
    void setInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }

    // Begins a new series (any earlier one is dropped) with a reading now.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    // Drops the series so far and goes on sampling from a reading now.
    void restartSeries();

    const std::vector<double> &loads() const { return m_loads; }
    bool limited() const { return processorLimited(m_loads); }
    // The mean load of the last `intervals` intervals (about the last second), or nothing
    // before the first interval ended.
    std::optional<double> recentLoad(std::size_t intervals = 4) const;

    // Runs after each sample, e.g. to stop the sampler. May call stop().
    std::function<void()> afterSample;

private:
    void sample();
    ProcessCpuReading read() const;

    Reader m_reader;
    std::optional<QString> m_cpuStat; // looked up at each start: the process may have moved
    bool m_thisThread = false;
    QTimer m_timer;
    std::optional<ProcessCpuReading> m_last;
    std::vector<double> m_loads;
};

// A reader whose processor time grows, from one reading to the next, by the most any one of
// the threads that clocks() names used in between (a thread counts from its second reading):
// the load of the busiest thread, which is what limits a server whose threads each carry
// their own connections. The cgroup's throttling is read as for the process.
ProcessorLoadSampler::Reader busiestThreadReader(std::function<std::vector<clockid_t>()> clocks);

} // namespace norvalin
