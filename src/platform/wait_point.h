#pragma once
// A place where one coroutine at a time waits until a condition holds or a time limit
// passes. Producers call notify() from anywhere (also from inside library callbacks);
// the waiter is resumed on a later turn of the event loop, never from within notify(),
// so a resumed coroutine always starts from a clean stack.
//
// The owner of a WaitPoint must outlive every coroutine suspended on it; a coroutine
// frame destroyed while suspended deregisters itself (the awaiter's destructor).
#include "core/detached.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

class WaitPoint {
public:
    // One suspended coroutine. ready() is asked after each notify(); timedOut is set when
    // the limit passed first.
    class Waiter {
    public:
        virtual ~Waiter() = default;
        virtual bool ready() const = 0;

    protected:
        friend class WaitPoint;
        std::coroutine_handle<> m_handle;
        bool m_timedOut = false;
    };

    // While a Batch lives, notify() only records the point; the Batch checks the recorded
    // points when it ends, without a trip through the event queue. For a caller that
    // is at the top of a loop callback (not inside a library) and produces many wake-ups.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };

    WaitPoint();
    ~WaitPoint();
    WaitPoint(const WaitPoint &) = delete;
    WaitPoint &operator=(const WaitPoint &) = delete;

    // Something changed: the waiter (if any) checks its condition on the next loop turn.
    void notify();

    // Used by awaiters: register a suspended coroutine, and take it off again.
    void suspend(Waiter *waiter, std::optional<std::chrono::milliseconds> limit);
    void forget(Waiter *waiter);
    bool hasWaiter() const { return m_waiter != nullptr; }

    // co_await point.until(pred, limit): resumes once pred() holds (true) or the limit
    // passed first (false). pred is checked before suspending and after each notify().
    template <typename Pred>
    auto until(Pred pred, std::optional<std::chrono::milliseconds> limit = std::nullopt);

private:
    void check();
    void timeOut();
    void resume(bool timedOut);

    Waiter *m_waiter = nullptr;
    bool m_checkPosted = false;
    // Posted checks hold a weak reference, so a point destroyed by the coroutine it just
    // resumed (or before the check runs) is never touched again.
    std::shared_ptr<WaitPoint *> m_self;
    QTimer *m_timer = nullptr; // made on first use of a limit; released with deleteLater
};

namespace detail {

template <typename Pred>
class UntilAwaiter final : public WaitPoint::Waiter {
public:
    UntilAwaiter(WaitPoint &point, Pred pred, std::optional<std::chrono::milliseconds> limit)
        : m_point(point), m_pred(std::move(pred)), m_limit(limit)
    {
    }
    UntilAwaiter(UntilAwaiter &&) = default; // only before it is awaited
    ~UntilAwaiter() override { m_point.forget(this); }

    bool ready() const override { return m_pred(); }
    bool await_ready() const { return m_pred(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        m_point.suspend(this, m_limit);
    }
    bool await_resume() const { return !m_timedOut; }

private:
    WaitPoint &m_point;
    Pred m_pred;
    std::optional<std::chrono::milliseconds> m_limit;
};

} // namespace detail

template <typename Pred>
auto WaitPoint::until(Pred pred, std::optional<std::chrono::milliseconds> limit)
{
    return detail::UntilAwaiter<Pred>(*this, std::move(pred), limit);
}

namespace detail {

template <typename T>
struct Bounded {
    bool done = false;
    std::optional<T> value;
    WaitPoint point;
};

template <typename T>
QCoro::Task<void> runBounded(QCoro::Task<T> task, std::shared_ptr<Bounded<T>> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (...) {
    }
    out->done = true;
    out->point.notify();
}

} // namespace detail

// Waits for a task at most `limit` but lets it run to its end regardless: its value when it
// finished within the limit without an error, nothing when it failed or was late.
template <typename T>
QCoro::Task<std::optional<T>> valueWithin(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto bounded = std::make_shared<detail::Bounded<T>>();
    startDetached(detail::runBounded(std::move(task), bounded), QStringLiteral("valueWithin: bounded task"));
    co_await bounded->point.until([&bounded] { return bounded->done; }, limit);
    std::optional<T> value = bounded->done ? bounded->value : std::nullopt;
    co_return value;
}

// The same for a task without a value: true when it finished within the limit without an error.
QCoro::Task<bool> finishedWithin(QCoro::Task<void> task, std::chrono::milliseconds limit);

} // namespace norvalin
