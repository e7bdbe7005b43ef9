#pragma once
// The threads of the measuring path. At multi-gigabit rates one event loop cannot both draw
// the window and move the bytes, nor keep time for a probe while a socket is pumped, so a
// speed test runs on loops of its own beside the main one:
//
//   probe     the run of a test: its latency probes, its phases' order, the records it yields
//   transfer  a throughput phase: its workers' bulk transfers, the meter and its 100 ms clock
//
// Each is a QThread with an event loop, made at its first use and ended with the
// application. What runs there shares only immutable data, atomics and the relay below with
// the loop that asked for it; no QObject of another thread is touched from it.
//
//   auto progress = relayed<Sample>(MeasuringRole::transfer, [=] { return phase(...); });
//   for (auto it = co_await progress.begin(); it != progress.end(); co_await ++it) { ... }
//
// The generator is made and driven on the measuring thread; its items (copied), its end and
// its failure reach the caller's loop through queued calls.
#include "core/detached.h"
#include "platform/wait_point.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

namespace norvalin {

enum class MeasuringRole { probe, transfer };

// Runs fn on the role's thread, on a later turn of its loop. Without a running application
// (no QCoreApplication), fn runs on the caller's loop instead.
void postToMeasuringThread(MeasuringRole role, std::function<void()> fn);

// Whether the caller runs on one of the measuring threads.
bool onMeasuringThread();

// NORVALIN_MEASURING_THREADS=0 keeps a test on the caller's loop (to weigh one against the
// other in a bench); read once.
bool measuringThreadsEnabled();

namespace detail {

// Counts the relays whose producer has not ended yet, so that the application's end can
// let them finish before the threads stop.
void producerStarted();
void producerEnded();

// The consumer's end of a relay: lives on the consumer's thread; a queued call addressed to
// it is dropped when it is gone.
class RelayEnd : public QObject {
public:
    WaitPoint point;
};

template <typename T>
struct Relay {
    std::mutex mutex;
    std::deque<T> items;
    bool ended = false;
    std::exception_ptr failure;
    bool abandoned = false;
    RelayEnd *consumer = nullptr; // cleared when the consumer goes away

    // Under the lock: the consumer's waiter checks its condition on its own loop.
    void wake()
    {
        if (consumer) {
            QMetaObject::invokeMethod(
                consumer,
                [end = consumer] {
                    WaitPoint::Batch batch; // resume within this call, not a loop turn later
                    end->point.notify();
                },
                Qt::QueuedConnection);
        }
    }

    // false once the consumer has gone: the producer stops.
    bool push(T item)
    {
        std::lock_guard lock(mutex);
        if (abandoned) {
            return false;
        }
        items.push_back(std::move(item));
        wake();
        return true;
    }

    void end(std::exception_ptr error)
    {
        std::lock_guard lock(mutex);
        ended = true;
        failure = std::move(error);
        wake();
    }

    bool isAbandoned()
    {
        std::lock_guard lock(mutex);
        return abandoned;
    }
};

template <typename T>
QCoro::Task<void> produce(std::shared_ptr<Relay<T>> relay, std::function<QCoro::AsyncGenerator<T>()> make)
{
    std::exception_ptr failure;
    try {
        if (!relay->isAbandoned()) {
            auto sequence = make();
            // (A while loop: GCC 12 cannot type an awaited increment in a template's for.)
            auto it = co_await sequence.begin();
            while (it != sequence.end()) {
                if (!relay->push(*it)) {
                    break;
                }
                co_await ++it;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    relay->end(failure);
    producerEnded();
}

// Marks the relay abandoned when the consumer's sequence ends, whichever way.
template <typename T>
struct AbandonOnExit {
    std::shared_ptr<Relay<T>> relay;
    std::function<void()> onAbandon;
    ~AbandonOnExit()
    {
        bool early = false;
        {
            std::lock_guard lock(relay->mutex);
            early = !relay->ended;
            relay->abandoned = true;
            relay->consumer = nullptr;
        }
        if (early && onAbandon) {
            onAbandon();
        }
    }
};

} // namespace detail

// The sequence that make() gives, made and driven on the role's thread, relayed to the
// caller's loop. Destroying the relayed sequence before its end calls onAbandon (which
// must be safe from any thread: set an atomic) and stops the producer at its next item.
template <typename T>
QCoro::AsyncGenerator<T> relayed(MeasuringRole role, std::function<QCoro::AsyncGenerator<T>()> make,
                                 std::function<void()> onAbandon = {})
{
    if (!measuringThreadsEnabled()) {
        auto sequence = make();
        auto it = co_await sequence.begin();
        while (it != sequence.end()) {
            co_yield *it;
            co_await ++it;
        }
        co_return;
    }
    auto relay = std::make_shared<detail::Relay<T>>();
    auto end = std::make_unique<detail::RelayEnd>();
    relay->consumer = end.get();
    detail::AbandonOnExit<T> guard{relay, std::move(onAbandon)};
    detail::producerStarted();
    postToMeasuringThread(role, [relay, make = std::move(make)]() mutable {
        startDetached(detail::produce<T>(relay, std::move(make)), QStringLiteral("MeasuringThread: relay"));
    });
    for (;;) {
        co_await end->point.until([&relay] {
            std::lock_guard lock(relay->mutex);
            return !relay->items.empty() || relay->ended;
        });
        std::deque<T> batch;
        bool ended = false;
        std::exception_ptr failure;
        {
            std::lock_guard lock(relay->mutex);
            batch.swap(relay->items);
            ended = relay->ended;
            failure = relay->failure;
        }
        for (T &item : batch) {
            co_yield std::move(item);
        }
        if (ended) {
            if (failure) {
                std::rethrow_exception(failure);
            }
            co_return;
        }
    }
}

} // namespace norvalin
