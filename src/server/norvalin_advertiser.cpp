#include "server/norvalin_advertiser.h"

#include "core/detached.h"
#include "core/serial_queue.h"

namespace norvalin {

// An announcement being made: later callers wait on its gate and share its outcome.
struct NorvalinAdvertiser::Pending {
    SerialGate done;
    std::exception_ptr failure;
};

NorvalinAdvertiser::NorvalinAdvertiser()
    : NorvalinAdvertiser(
          [](DnsSdServiceSpec spec) -> QCoro::Task<Handle> {
              co_return Handle(co_await DnsSdRegistration::announce(std::move(spec)));
          },
          [](Handle handle) -> QCoro::Task<void> {
              if (auto *registration = qobject_cast<DnsSdRegistration *>(handle.get())) registration->withdraw();
              co_return;
          })
{
}

NorvalinAdvertiser::NorvalinAdvertiser(RegisterService registerService, UnregisterService unregisterService)
    : m_registerService(std::move(registerService))
    , m_unregisterService(std::move(unregisterService))
{
}

DnsSdServiceSpec NorvalinAdvertiser::buildService(const QString &name, int port)
{
    return DnsSdServiceSpec{QString::fromLatin1(kNorvalinServiceType), name, quint16(port),
                            {{"name", name.toUtf8()}, {"model", QByteArray("linux")}, {"version", QByteArray("1")}}};
}

QCoro::Task<void> NorvalinAdvertiser::start(QString name, int port)
{
    if (m_registration) {
        co_return;
    }
    std::shared_ptr<Pending> pending = m_pendingStart;
    if (!pending) {
        pending = std::make_shared<Pending>();
        m_pendingStart = pending;
        startDetached(doStart(std::move(name), port, pending), QStringLiteral("NorvalinAdvertiser: start")); // runs on; its outcome lands in `pending`
    }
    if (!pending->done.isOpen()) {
        co_await qCoro(&pending->done, &SerialGate::opened);
    }
    if (pending->failure) {
        std::rethrow_exception(pending->failure);
    }
}

QCoro::Task<void> NorvalinAdvertiser::doStart(QString name, int port, std::shared_ptr<Pending> pending)
{
    m_lock.acquire();
    try {
        m_registration = co_await m_registerService(buildService(name, port));
    } catch (...) {
        m_lock.release();
        pending->failure = std::current_exception();
    }
    if (m_pendingStart == pending) {
        m_pendingStart.reset();
    }
    pending->done.open();
}

QCoro::Task<void> NorvalinAdvertiser::stop()
{
    if (std::shared_ptr<Pending> pending = m_pendingStart) {
        if (!pending->done.isOpen()) {
            co_await qCoro(&pending->done, &SerialGate::opened);
        }
    }
    if (!m_registration) {
        co_return;
    }
    Handle registration = std::move(m_registration);
    m_registration.reset();
    struct ReleaseOnExit {
        MulticastLock *lock;
        ~ReleaseOnExit() { lock->release(); }
    } release{&m_lock};
    co_await m_unregisterService(std::move(registration));
}

} // namespace norvalin
