#pragma once
// Collects every value of an async sequence, on a nested loop with a watchdog.
#include "async.h"

#include <QList>
#include <qcoro/qcoroasyncgenerator.h>

namespace norvalin::test {

template <typename T>
QCoro::Task<QList<T>> collectAll(QCoro::AsyncGenerator<T> sequence)
{
    QList<T> values;
    for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) {
        values.append(*it);
    }
    co_return values;
}

} // namespace norvalin::test
