#include "measure/processor_load.h"
#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

namespace norvalin {

std::vector<double> intervalLoads(std::span<const ProcessCpuReading> readings)
{
    std::vector<double> loads;
    for (std::size_t i = 1; i < readings.size(); ++i) {
        const ProcessCpuReading &from = readings[i - 1];
        const ProcessCpuReading &to = readings[i];
        const bool throttled = from.throttledPeriods && to.throttledPeriods && *to.throttledPeriods > *from.throttledPeriods;
        const auto wall = std::chrono::duration<double>(to.at - from.at).count();
        const auto cpu = std::chrono::duration<double>(to.cpu - from.cpu).count();
        double load = wall > 0.0 ? std::max(cpu, 0.0) / wall : 0.0;
        if (throttled) load = std::max(load, 1.0);
        loads.push_back(load);
    }
    return loads;
}

bool processorLimited(std::span<const double> loads, std::size_t fewest)
{
    if (loads.empty() || loads.size() < fewest) return false;
    const auto busy = std::size_t(std::count_if(loads.begin(), loads.end(), [](double l) { return l > kBusyLoad; }));
    return busy * 2 >= loads.size();
}

QString processorNote(ProcessorLimits limits)
{
    if (limits.thisDevice) return QCoreApplication::translate("ProcessorLoad", "This device's processor may have limited this figure.");
    if (limits.peer) return QCoreApplication::translate("ProcessorLoad", "The other device's processor may have limited this figure.");
    return {};
}

ProcessorLoadSampler::ProcessorLoadSampler(std::chrono::milliseconds interval, Reader reader)
    : m_reader(std::move(reader))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
}

void ProcessorLoadSampler::start()
{
    if (!m_reader) m_cpuStat = ownCgroupCpuStat();
    restartSeries();
    m_timer.start();
}

void ProcessorLoadSampler::stop()
{
    m_timer.stop();
}

void ProcessorLoadSampler::restartSeries()
{
    m_loads.clear();
    m_last = read();
}

ProcessCpuReading ProcessorLoadSampler::read() const
{
    return m_reader ? m_reader() : readProcessCpu(m_cpuStat, m_thisThread);
}

std::optional<double> ProcessorLoadSampler::recentLoad(std::size_t intervals) const
{
    if (m_loads.empty() || intervals == 0) return std::nullopt;
    const std::size_t n = std::min(intervals, m_loads.size());
    return std::accumulate(m_loads.end() - std::ptrdiff_t(n), m_loads.end(), 0.0) / double(n);
}

void ProcessorLoadSampler::sample()
{
    const ProcessCpuReading now = read();
    if (m_last) {
        const ProcessCpuReading pair[] = {*m_last, now};
        m_loads.push_back(intervalLoads(pair).front());
    }
    m_last = now;
    if (afterSample) afterSample();
}

ProcessorLoadSampler::Reader busiestThreadReader(std::function<std::vector<clockid_t>()> clocks)
{
    struct Seen {
        std::optional<QString> cpuStat = ownCgroupCpuStat();
        std::map<clockid_t, std::chrono::nanoseconds> last;
        std::chrono::nanoseconds total{0};
    };
    auto seen = std::make_shared<Seen>();
    return [seen, clocks = std::move(clocks)] {
        ProcessCpuReading reading = readProcessCpu(seen->cpuStat);
        std::map<clockid_t, std::chrono::nanoseconds> now;
        std::chrono::nanoseconds busiest{0};
        for (const clockid_t clock : clocks()) {
            timespec ts{};
            if (::clock_gettime(clock, &ts) != 0) {
                continue; // a thread that has ended
            }
            const auto used = std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
            now[clock] = used;
            if (const auto before = seen->last.find(clock); before != seen->last.end()) {
                busiest = std::max(busiest, used - before->second);
            }
        }
        seen->last = std::move(now);
        seen->total += busiest;
        reading.cpu = seen->total;
        return reading;
    };
}

} // namespace norvalin
