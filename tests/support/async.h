#pragma once
// Runs a coroutine to completion on a nested event loop, with a watchdog: a test that
// would hang fails instead.
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <gtest/gtest.h>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace norvalin::test {

using namespace std::chrono_literals;

template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = 30s)
{
    QEventLoop loop;
    bool finished = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> value;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
            } else {
                value.emplace(co_await std::move(task));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        loop.quit();
    };
    auto running = wrapper();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
    watchdog.start(limit);
    if (!finished) {
        loop.exec();
    }
    if (!finished) {
        throw std::runtime_error("runTask: the coroutine did not finish within its limit");
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*value);
    }
}

// Spins the event loop until pred() holds or the limit passes; gives pred()'s last value.
template <typename Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds limit = 10s)
{
    QEventLoop loop;
    QTimer poll;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred()) loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (pred()) return true;
    poll.start(5);
    deadline.start(limit);
    loop.exec();
    return pred();
}

} // namespace norvalin::test
