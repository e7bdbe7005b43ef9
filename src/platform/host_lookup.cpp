#include "platform/host_lookup.h"

#include "core/errors.h"

#include <QHostInfo>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <memory>
#include <netdb.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace norvalin {

namespace {

// Carries one QHostInfo answer to the coroutine waiting for it.
class LookupRelay : public QObject {
    Q_OBJECT
public:
    void deliver(const QHostInfo &info)
    {
        m_info = info;
        m_done = true;
        Q_EMIT finished();
    }
    bool done() const { return m_done; }
    const QHostInfo &info() const { return m_info; }
Q_SIGNALS:
    void finished();

private:
    QHostInfo m_info;
    bool m_done = false;
};

// Starts the look-up and waits for it; nothing when limit passed first (the look-up is
// then abandoned).
QCoro::Task<std::optional<QHostInfo>> lookup(QString name, std::chrono::milliseconds limit)
{
    auto relay = std::make_unique<LookupRelay>();
    LookupRelay *r = relay.get();
    const int id = QHostInfo::lookupHost(name, r, [r](const QHostInfo &info) { r->deliver(info); });
    if (!r->done()) {
        co_await qCoro(r, &LookupRelay::finished, limit);
    }
    if (!r->done()) {
        QHostInfo::abortHostLookup(id);
        co_return std::nullopt;
    }
    co_return r->info();
}

// One forward look-up handed to the C library's resolver, which answers in a thread of its
// own (getaddrinfo_a); the loop polls for the answer, so nothing here blocks. The request
// must outlive the resolver's work on it, so one given up on while still running is kept
// until the resolver lets go of it.
struct ForwardLookup {
    QByteArray name;
    addrinfo hints{};
    gaicb request{};
    sigevent event{};
    bool started = false;

    ~ForwardLookup()
    {
        if (request.ar_result) freeaddrinfo(request.ar_result);
    }
};

constexpr std::chrono::milliseconds kAnswerPoll{10};
constexpr std::chrono::milliseconds kReleasePoll{200};

void releaseWhenDone(std::shared_ptr<ForwardLookup> lookup)
{
    if (!lookup->started || gai_error(&lookup->request) != EAI_INPROGRESS) return;
    if (gai_cancel(&lookup->request) != EAI_NOTCANCELED) return;
    auto *timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, lookup] {
        if (gai_error(&lookup->request) == EAI_INPROGRESS) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start(kReleasePoll);
}

// Gives up on a look-up still running whichever way the waiting coroutine ends.
struct ReleaseOnExit {
    std::shared_ptr<ForwardLookup> lookup;
    ~ReleaseOnExit() { releaseWhenDone(lookup); }
};

// The resolver's result code: 0 with the answer in request.ar_result, EAI_INPROGRESS when
// limit passed first.
QCoro::Task<int> resolve(std::shared_ptr<ForwardLookup> lookup, std::chrono::milliseconds limit)
{
    ReleaseOnExit guard{lookup};
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM; // one entry per address
    lookup->request.ar_name = lookup->name.constData();
    lookup->request.ar_request = &lookup->hints;
    lookup->event.sigev_notify = SIGEV_NONE;
    gaicb *requests[] = {&lookup->request};
    if (const int rc = getaddrinfo_a(GAI_NOWAIT, requests, 1, &lookup->event); rc != 0) co_return rc;
    lookup->started = true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int rc = gai_error(&lookup->request);
    while (rc == EAI_INPROGRESS && std::chrono::steady_clock::now() < deadline) {
        co_await QCoro::sleepFor(kAnswerPoll);
        rc = gai_error(&lookup->request);
    }
    co_return rc;
}

} // namespace

QCoro::Task<QList<QHostAddress>> lookupHostAddresses(QString name, std::chrono::milliseconds limit)
{
    auto request = std::make_shared<ForwardLookup>();
    request->name = QUrl::toAce(name);
    if (request->name.isEmpty()) request->name = name.toUtf8();
    const int rc = co_await resolve(request, limit);
    if (rc == EAI_INPROGRESS) {
        throw Error::timeout(QStringLiteral("host lookup of '%1' timed out").arg(name));
    }
    if (rc != 0) {
        throw Error::lookupFailed(Error::Kind::Generic, name, rc);
    }
    QList<QHostAddress> v4;
    QList<QHostAddress> v6;
    for (const addrinfo *entry = request->request.ar_result; entry; entry = entry->ai_next) {
        const QHostAddress address(entry->ai_addr);
        if (address.isNull()) continue;
        QList<QHostAddress> &list = address.protocol() == QAbstractSocket::IPv4Protocol ? v4 : v6;
        if (!list.contains(address)) list.append(address);
    }
    if (v4.isEmpty() && v6.isEmpty()) {
        throw Error::lookupFailed(Error::Kind::Generic, name, EAI_NONAME);
    }
    co_return v4 + v6;
}

QCoro::Task<std::optional<QString>> lookupReverseName(QHostAddress address, std::chrono::milliseconds limit)
{
    if (address.isNull()) {
        co_return std::nullopt;
    }
    const std::optional<QHostInfo> info = co_await lookup(address.toString(), limit);
    if (!info || info->error() != QHostInfo::NoError) {
        co_return std::nullopt;
    }
    const QString name = info->hostName();
    co_return name.isEmpty() ? address.toString() : name;
}

} // namespace norvalin

#include "host_lookup.moc"
