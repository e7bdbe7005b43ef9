#include "tools/devices/mdns_name_browser.h"

#include "core/detached.h"
#include "core/errors.h"
#include "core/logging.h"
#include "platform/wait_point.h"

#include <QPointer>
#include <QSet>

namespace norvalin {

namespace {

QCoro::Task<void> nothing() { co_return; }

QCoro::Task<void> stopDirectly(std::unique_ptr<ServiceBrowseHandle> browse)
{
    if (browse) browse->stop();
    co_return;
}

// One browse being started, which the browser may stop waiting for.
struct PendingStart {
    std::unique_ptr<ServiceBrowseHandle> browse;
    std::exception_ptr error;
    bool finished = false;
    bool abandoned = false;
    WaitPoint done;
};

// Runs one start to its end. A browse that arrives after the browser gave up on it is
// stopped at once.
QCoro::Task<void> runStart(MdnsNameBrowser::StartBrowse startFn, MdnsNameBrowser::StopBrowse stopFn, QString type,
                           std::shared_ptr<PendingStart> pending)
{
    std::unique_ptr<ServiceBrowseHandle> browse;
    try {
        browse = co_await startFn(type);
    } catch (...) {
        pending->error = std::current_exception();
    }
    if (pending->abandoned) {
        if (browse) {
            try {
                co_await stopFn(std::move(browse));
            } catch (...) {
            }
        }
        co_return;
    }
    pending->browse = std::move(browse);
    pending->finished = true;
    pending->done.notify();
}

} // namespace

QStringList MdnsNameBrowser::defaultServiceTypes()
{
    return {QStringLiteral("_googlecast._tcp"), QStringLiteral("_airplay._tcp"),
            QStringLiteral("_raop._tcp"),       QStringLiteral("_companion-link._tcp"),
            QStringLiteral("_ipp._tcp"),        QStringLiteral("_printer._tcp"),
            QStringLiteral("_smb._tcp"),        QStringLiteral("_workstation._tcp"),
            QStringLiteral("_http._tcp"),       QStringLiteral("_hap._tcp")};
}

MdnsNameBrowser::MdnsNameBrowser(QStringList serviceTypes, StartBrowse startFn, StopBrowse stopFn,
                                 std::chrono::milliseconds startTimeout, QObject *parent)
    : QObject(parent)
    , m_types(serviceTypes.isEmpty() ? defaultServiceTypes() : std::move(serviceTypes))
    , m_startFn(startFn ? std::move(startFn) : StartBrowse(&DnsSdBrowser::browse))
    , m_stopFn(stopFn ? std::move(stopFn) : StopBrowse(&stopDirectly))
    , m_startTimeout(startTimeout)
{
}

MdnsNameBrowser::~MdnsNameBrowser()
{
    m_disposed = true;
    for (auto &entry : m_browses) {
        disconnect(entry.second.get(), nullptr, this, nullptr);
        entry.second->stop();
    }
}

// A queued operation may come up after the browser is gone (a dispose() just before its
// destruction, say): it then does nothing.
QCoro::Task<void> MdnsNameBrowser::start()
{
    QPointer<MdnsNameBrowser> self(this);
    return m_chain.run<void>([self]() -> QCoro::Task<void> {
        if (!self) return nothing();
        return self->doStart();
    });
}

QCoro::Task<void> MdnsNameBrowser::stop()
{
    QPointer<MdnsNameBrowser> self(this);
    return m_chain.run<void>([self]() -> QCoro::Task<void> {
        if (!self) return nothing();
        return self->doStop();
    });
}

void MdnsNameBrowser::dispose()
{
    if (m_disposed) return;
    m_disposed = true;
    startDetached(stop(), QStringLiteral("MdnsNameBrowser: stop")); // errors are ignored; it runs on by itself
}

QCoro::Task<void> MdnsNameBrowser::doStart()
{
    if (m_running) co_return;
    m_running = true;
    QPointer<MdnsNameBrowser> self(this);
    const QStringList types = m_types;
    const StartBrowse startFn = m_startFn;
    const StopBrowse stopFn = m_stopFn;
    const auto limit = m_startTimeout;
    for (const QString &type : types) {
        auto pending = std::make_shared<PendingStart>();
        {
            startDetached(runStart(startFn, stopFn, type, pending), QStringLiteral("MdnsNameBrowser: browse start"));
        }
        co_await pending->done.until([&pending] { return pending->finished; }, limit);
        if (!self) {
            pending->abandoned = true;
            if (pending->browse) {
                try {
                    co_await stopFn(std::move(pending->browse));
                } catch (...) {
                }
            }
            co_return;
        }
        if (!pending->finished) {
            pending->abandoned = true;
            qCDebug(lcTools).noquote() << QStringLiteral("MdnsNameBrowser: browse of %1 failed: no start within %2 ms")
                                             .arg(type)
                                             .arg(limit.count());
            continue;
        }
        if (pending->error || !pending->browse) {
            qCDebug(lcTools).noquote() << QStringLiteral("MdnsNameBrowser: browse of %1 failed: %2")
                                             .arg(type, pending->error ? describeException(pending->error)
                                                                       : QStringLiteral("no browse"));
            continue;
        }
        if (!self || !self->m_running) {
            try {
                co_await stopFn(std::move(pending->browse));
            } catch (...) {
            }
            co_return;
        }
        ServiceBrowseHandle *handle = pending->browse.get();
        connect(handle, &ServiceBrowseHandle::changed, this, &MdnsNameBrowser::rebuild);
        m_browses.emplace_back(type, std::move(pending->browse));
    }
    if (!self) co_return;
    rebuild();
}

QCoro::Task<void> MdnsNameBrowser::doStop()
{
    if (!m_running) co_return;
    m_running = false;
    QPointer<MdnsNameBrowser> self(this);
    std::vector<std::pair<QString, std::unique_ptr<ServiceBrowseHandle>>> browses = std::move(m_browses);
    m_browses.clear();
    for (auto &entry : browses) disconnect(entry.second.get(), nullptr, this, nullptr);
    const StopBrowse stopFn = m_stopFn;
    for (auto &entry : browses) {
        try {
            co_await stopFn(std::move(entry.second));
        } catch (...) {
        }
    }
    if (!self) co_return;
    m_names.clear();
    if (!m_disposed) Q_EMIT changed();
}

void MdnsNameBrowser::rebuild()
{
    QList<QList<DnsSdFoundService>> byPriority;
    for (const QString &type : m_types) {
        for (const auto &entry : m_browses) {
            if (entry.first == type) byPriority.append(entry.second->services());
        }
    }
    m_names = mdnsNamesFrom(byPriority);
    if (!m_disposed) Q_EMIT changed();
}

} // namespace norvalin
