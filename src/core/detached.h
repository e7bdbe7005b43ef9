#pragma once
// Starting a coroutine that runs on by itself. The task's handle is dropped at once and the
// coroutine frees itself when it ends; an error it ends with, which nobody awaits, is written
// to the log under `what` instead of being lost.
#include "core/errors.h"
#include "core/logging.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace norvalin {

namespace detail {
template <typename T>
QCoro::Task<void> awaitLogged(QCoro::Task<T> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        qCWarning(lcCore).noquote() << QStringLiteral("%1 failed: %2").arg(what, describeException(std::current_exception()));
    }
}
} // namespace detail

// `what` names the work as the log's "{ClassName}: {what}" lines do, e.g.
// "DeviceScan: name browse".
template <typename T>
void startDetached(QCoro::Task<T> task, QString what)
{
    auto running = detail::awaitLogged(std::move(task), std::move(what));
    Q_UNUSED(running);
}

} // namespace norvalin
