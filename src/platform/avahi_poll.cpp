#include "platform/avahi_poll.h"

#include <QSocketNotifier>
#include <QTimer>
#include <sys/time.h>

struct AvahiWatch {
    int fd = -1;
    AvahiWatchEvent wanted = AvahiWatchEvent(0);
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    AvahiWatchCallback callback = nullptr;
    void *userdata = nullptr;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
    bool inCallback = false;
    bool freed = false;
};

struct AvahiTimeout {
    QTimer *timer = nullptr;
    AvahiTimeoutCallback callback = nullptr;
    void *userdata = nullptr;
    bool inCallback = false;
    bool freed = false;
};

namespace norvalin {

namespace {

void dispatchWatch(AvahiWatch *w, AvahiWatchEvent event)
{
    w->happened = event;
    w->inCallback = true;
    w->callback(w, w->fd, event, w->userdata);
    w->inCallback = false;
    w->happened = AvahiWatchEvent(0);
    if (w->freed) {
        delete w;
    }
}

void applyEvents(AvahiWatch *w)
{
    w->readNotifier->setEnabled((w->wanted & (AVAHI_WATCH_IN | AVAHI_WATCH_HUP | AVAHI_WATCH_ERR)) != 0);
    w->writeNotifier->setEnabled((w->wanted & AVAHI_WATCH_OUT) != 0);
}

AvahiWatch *watchNew(const AvahiPoll *, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void *userdata)
{
    auto *w = new AvahiWatch;
    w->fd = fd;
    w->wanted = event;
    w->callback = callback;
    w->userdata = userdata;
    w->readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    w->writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write);
    QObject::connect(w->readNotifier, &QSocketNotifier::activated, w->readNotifier, [w] { dispatchWatch(w, AVAHI_WATCH_IN); });
    QObject::connect(w->writeNotifier, &QSocketNotifier::activated, w->writeNotifier, [w] { dispatchWatch(w, AVAHI_WATCH_OUT); });
    applyEvents(w);
    return w;
}

void watchUpdate(AvahiWatch *w, AvahiWatchEvent event)
{
    w->wanted = event;
    applyEvents(w);
}

AvahiWatchEvent watchGetEvents(AvahiWatch *w) { return w->happened; }

void watchFree(AvahiWatch *w)
{
    // The notifiers may be the ones whose signal is being delivered: let the loop delete them.
    w->readNotifier->setEnabled(false);
    w->writeNotifier->setEnabled(false);
    w->readNotifier->deleteLater();
    w->writeNotifier->deleteLater();
    if (w->inCallback) {
        w->freed = true;
    } else {
        delete w;
    }
}

int msecsUntil(const struct timeval *tv)
{
    struct timeval now {};
    gettimeofday(&now, nullptr);
    const long long ms = (static_cast<long long>(tv->tv_sec) - now.tv_sec) * 1000 + (tv->tv_usec - now.tv_usec) / 1000;
    return ms < 0 ? 0 : static_cast<int>(std::min<long long>(ms, 24LL * 3600 * 1000));
}

void timeoutUpdate(AvahiTimeout *t, const struct timeval *tv)
{
    if (tv == nullptr) {
        t->timer->stop();
    } else {
        t->timer->start(msecsUntil(tv));
    }
}

AvahiTimeout *timeoutNew(const AvahiPoll *, const struct timeval *tv, AvahiTimeoutCallback callback, void *userdata)
{
    auto *t = new AvahiTimeout;
    t->callback = callback;
    t->userdata = userdata;
    t->timer = new QTimer;
    t->timer->setSingleShot(true);
    QObject::connect(t->timer, &QTimer::timeout, t->timer, [t] {
        t->inCallback = true;
        t->callback(t, t->userdata);
        t->inCallback = false;
        if (t->freed) {
            delete t;
        }
    });
    timeoutUpdate(t, tv);
    return t;
}

void timeoutFree(AvahiTimeout *t)
{
    t->timer->stop();
    t->timer->deleteLater();
    if (t->inCallback) {
        t->freed = true;
    } else {
        delete t;
    }
}

} // namespace

const AvahiPoll *qtAvahiPoll()
{
    static const AvahiPoll poll = {nullptr, &watchNew, &watchUpdate, &watchGetEvents, &watchFree,
                                   &timeoutNew, &timeoutUpdate, &timeoutFree};
    return &poll;
}

} // namespace norvalin
