#include "platform/measuring_thread.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <array>

namespace norvalin {

namespace {

struct MeasuringThreads {
    std::array<QThread *, 2> threads{};
    std::array<QObject *, 2> contexts{}; // one on each thread: queued calls run there
};

std::mutex g_mutex;
MeasuringThreads *g_threads = nullptr; // under g_mutex
std::atomic<int> g_producers{0};
thread_local bool t_measuring = false;

const char *threadName(MeasuringRole role)
{
    return role == MeasuringRole::probe ? "norvalin-probe" : "norvalin-transfer";
}

// The application's end: the producers still winding down (a run that was cancelled or
// given up just before) get a moment to end on their loops, then the threads stop.
void stopMeasuringThreads()
{
    MeasuringThreads *threads = nullptr;
    {
        std::lock_guard lock(g_mutex);
        threads = g_threads;
        g_threads = nullptr;
    }
    if (!threads) {
        return;
    }
    const QDeadlineTimer until(3000);
    while (g_producers.load() > 0 && !until.hasExpired()) {
        QThread::msleep(5);
    }
    for (std::size_t i = 0; i < threads->threads.size(); ++i) {
        QThread *thread = threads->threads[i];
        thread->quit();
        thread->wait();
        delete threads->contexts[i];
        delete thread;
    }
    delete threads;
}

MeasuringThreads *measuringThreads()
{
    std::lock_guard lock(g_mutex);
    if (!g_threads) {
        auto *made = new MeasuringThreads;
        for (MeasuringRole role : {MeasuringRole::probe, MeasuringRole::transfer}) {
            const auto i = std::size_t(role);
            auto *thread = new QThread();
            thread->setObjectName(QString::fromLatin1(threadName(role)));
            auto *context = new QObject();
            context->moveToThread(thread);
            QObject::connect(thread, &QThread::started, context, [] { t_measuring = true; }, Qt::DirectConnection);
            thread->start(role == MeasuringRole::probe ? QThread::HighPriority : QThread::InheritPriority);
            made->threads[i] = thread;
            made->contexts[i] = context;
        }
        g_threads = made;
        qAddPostRoutine(stopMeasuringThreads);
    }
    return g_threads;
}

} // namespace

bool measuringThreadsEnabled()
{
    static const bool enabled = qEnvironmentVariable("NORVALIN_MEASURING_THREADS") != QStringLiteral("0");
    return enabled && QCoreApplication::instance() != nullptr;
}

void postToMeasuringThread(MeasuringRole role, std::function<void()> fn)
{
    if (!QCoreApplication::instance()) {
        fn();
        return;
    }
    if (!measuringThreadsEnabled()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
        return;
    }
    QObject *context = measuringThreads()->contexts[std::size_t(role)];
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

bool onMeasuringThread() { return t_measuring; }

namespace detail {

void producerStarted() { g_producers.fetch_add(1); }
void producerEnded() { g_producers.fetch_sub(1); }

} // namespace detail

} // namespace norvalin
