#pragma once
// Announces the running server role as "_norvalin._tcp" over DNS-SD.
#include "core/multicast_lock.h"
#include "platform/dns_sd.h"
#include "protocol/measurement.h"

#include <QObject>
#include <exception>
#include <functional>
#include <memory>

namespace norvalin {

class SerialGate;

class NorvalinAdvertiser {
public:
    using Handle = std::shared_ptr<QObject>;
    using RegisterService = std::function<QCoro::Task<Handle>(DnsSdServiceSpec)>;
    using UnregisterService = std::function<QCoro::Task<void>(Handle)>;

    // By default: the Avahi daemon.
    NorvalinAdvertiser();
    NorvalinAdvertiser(RegisterService registerService, UnregisterService unregisterService);

    // Announces (name, port). Completes at once when an announcement is in place; joins
    // the one being made when there is one.
    QCoro::Task<void> start(QString name, int port);
    // Waits for an announcement being made, then withdraws the one in place.
    QCoro::Task<void> stop();

    static DnsSdServiceSpec buildService(const QString &name, int port);
    bool isAnnounced() const { return m_registration != nullptr; }

private:
    struct Pending;
    QCoro::Task<void> doStart(QString name, int port, std::shared_ptr<Pending> pending);

    RegisterService m_registerService;
    UnregisterService m_unregisterService;
    MulticastLock m_lock;
    Handle m_registration;
    std::shared_ptr<Pending> m_pendingStart;
};

} // namespace norvalin
