#pragma once
// This process's processor time, and how often the kernel held it back because its cgroup
// had used up its processor quota.
#include <QString>
#include <chrono>
#include <optional>

namespace norvalin {

struct ProcessCpuReading {
    std::chrono::steady_clock::time_point at;
    std::chrono::nanoseconds cpu{0}; // user and system time of every thread so far
    // The cgroup's count of quota periods in which it was throttled; nothing when the
    // process's cpu controller cannot be read.
    std::optional<quint64> throttledPeriods;
};

// The cpu.stat of this process's cgroup (cgroup v1's cpu controller, or v2's unified
// hierarchy), or nothing when neither is mounted where the process can see it.
std::optional<QString> ownCgroupCpuStat();

// The reading now. cpuStat names the file ownCgroupCpuStat() gave (looked up once by the
// caller: a process stays in its cgroup while it measures). With thisThread, the processor
// time is the calling thread's alone (a measuring thread that may be full while the rest
// of the process idles).
ProcessCpuReading readProcessCpu(const std::optional<QString> &cpuStat, bool thisThread = false);

} // namespace norvalin
