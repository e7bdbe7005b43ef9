#include "platform/process_cpu.h"

#include <QFile>
#include <QFileInfo>
#include <ctime>

namespace norvalin {

namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(64 * 1024);
}

std::optional<quint64> throttledFrom(const QByteArray &stat)
{
    for (const QByteArray &line : stat.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() == 2 && words[0] == "nr_throttled") {
            bool ok = false;
            const quint64 value = words[1].toULongLong(&ok);
            if (ok) return value;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> ownCgroupCpuStat()
{
    const QByteArray membership = readSmallFile(QStringLiteral("/proc/self/cgroup"));
    std::optional<QString> unified;
    for (const QByteArray &line : membership.split('\n')) {
        // "ID:CONTROLLERS:PATH"; the path may itself hold colons.
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0) continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        QString path = QString::fromUtf8(line.mid(second + 1));
        if (path == QStringLiteral("/")) path.clear();
        if (controllers.split(',').contains("cpu")) {
            const QString file = QStringLiteral("/sys/fs/cgroup/cpu%1/cpu.stat").arg(path);
            if (QFileInfo::exists(file)) return file;
        } else if (controllers.isEmpty()) {
            for (const QString &root : {QStringLiteral("/sys/fs/cgroup"), QStringLiteral("/sys/fs/cgroup/unified")}) {
                const QString file = QStringLiteral("%1%2/cpu.stat").arg(root, path);
                if (!unified && QFileInfo::exists(file) && throttledFrom(readSmallFile(file))) unified = file;
            }
        }
    }
    return unified;
}

ProcessCpuReading readProcessCpu(const std::optional<QString> &cpuStat, bool thisThread)
{
    ProcessCpuReading reading;
    reading.at = std::chrono::steady_clock::now();
    timespec ts{};
    if (::clock_gettime(thisThread ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID, &ts) == 0) {
        reading.cpu = std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    }
    if (cpuStat) reading.throttledPeriods = throttledFrom(readSmallFile(*cpuStat));
    return reading;
}

} // namespace norvalin
