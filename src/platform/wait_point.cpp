#include "platform/wait_point.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <limits>
#include <vector>

namespace norvalin {

namespace {

// A point is used on one thread, the one whose loop resumes its waiter; each thread that
// runs a loop (the main one and the measuring threads) batches its own.
thread_local int g_batchDepth = 0;
thread_local std::vector<std::weak_ptr<WaitPoint *>> g_batched;

// Where a check is posted: the loop of the thread that notifies, which is the point's own.
QObject *loopContext()
{
    QThread *thread = QThread::currentThread();
    if (thread == QCoreApplication::instance()->thread()) {
        return QCoreApplication::instance();
    }
    // Made at the thread's first use, deleted on it as its loop ends.
    thread_local QObject *context = nullptr;
    if (!context) {
        context = new QObject();
        QObject::connect(thread, &QThread::finished, context, [] {
            delete context;
            context = nullptr;
        }, Qt::DirectConnection);
    }
    return context;
}

} // namespace

WaitPoint::Batch::Batch() { ++g_batchDepth; }

WaitPoint::Batch::~Batch()
{
    if (--g_batchDepth > 0) {
        return;
    }
    // A resumed coroutine may notify again (or destroy points): take the list first.
    std::vector<std::weak_ptr<WaitPoint *>> points;
    points.swap(g_batched);
    for (const auto &weak : points) {
        if (auto alive = weak.lock()) {
            (*alive)->check();
        }
    }
}

WaitPoint::WaitPoint() : m_self(std::make_shared<WaitPoint *>(this)) {}

WaitPoint::~WaitPoint()
{
    if (m_timer) {
        // The point may be going away from inside its own timer's signal.
        m_timer->stop();
        QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
        m_timer->deleteLater();
    }
}

void WaitPoint::notify()
{
    if (!m_waiter || m_checkPosted) {
        return;
    }
    m_checkPosted = true;
    if (g_batchDepth > 0) {
        g_batched.push_back(m_self);
        return;
    }
    QMetaObject::invokeMethod(
        loopContext(),
        [self = std::weak_ptr<WaitPoint *>(m_self)] {
            if (auto alive = self.lock()) {
                (*alive)->check();
            }
        },
        Qt::QueuedConnection);
}

void WaitPoint::suspend(Waiter *waiter, std::optional<std::chrono::milliseconds> limit)
{
    Q_ASSERT(!m_waiter);
    m_waiter = waiter;
    waiter->m_timedOut = false;
    if (limit) {
        if (!m_timer) {
            m_timer = new QTimer();
            m_timer->setSingleShot(true);
            m_timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_timer, &QTimer::timeout, [this] { timeOut(); });
        }
        m_timer->start(int(std::clamp<qint64>(limit->count(), 0, std::numeric_limits<int>::max())));
    }
}

void WaitPoint::forget(Waiter *waiter)
{
    if (m_waiter == waiter) {
        m_waiter = nullptr;
        if (m_timer) {
            m_timer->stop();
        }
    }
}

void WaitPoint::check()
{
    m_checkPosted = false;
    if (m_waiter && m_waiter->ready()) {
        resume(false);
    }
}

void WaitPoint::timeOut()
{
    if (!m_waiter) {
        return;
    }
    // A condition that became true in the same turn wins over the limit.
    resume(!m_waiter->ready());
}

void WaitPoint::resume(bool timedOut)
{
    Waiter *waiter = m_waiter;
    m_waiter = nullptr;
    if (m_timer) {
        m_timer->stop();
    }
    waiter->m_timedOut = timedOut;
    waiter->m_handle.resume();
}

namespace {

QCoro::Task<bool> completed(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

} // namespace

QCoro::Task<bool> finishedWithin(QCoro::Task<void> task, std::chrono::milliseconds limit)
{
    const std::optional<bool> finished = co_await valueWithin(completed(std::move(task)), limit);
    co_return finished.has_value();
}

} // namespace norvalin
