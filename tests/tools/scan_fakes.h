#pragma once
// Collects every value of a tool's async sequence, for runTask (nested loop with a watchdog).
#include "support/async.h"
#include "tools/devices/subnet_sweep.h"
#include "tools/ping/ping_monitor.h"

#include <QList>
#include <qcoro/qcoroasyncgenerator.h>

namespace norvalin::test {

inline QCoro::Task<QList<ScanProgress>> collectAll(QCoro::AsyncGenerator<ScanProgress> sequence)
{
    QList<ScanProgress> values;
    for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) values.append(*it);
    co_return values;
}

inline QCoro::Task<QList<PingSnapshot>> collectAll(QCoro::AsyncGenerator<PingSnapshot> sequence)
{
    QList<PingSnapshot> values;
    for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) values.append(*it);
    co_return values;
}

} // namespace norvalin::test
