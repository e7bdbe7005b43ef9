#pragma once
// Finds LAN test servers by browsing DNS-SD for "_norvalin._tcp" and keeps them as an
// ordered list without duplicates.
#include "client/browsed_servers.h"
#include "core/lan_addresses.h"
#include "core/serial_queue.h"
#include "platform/dns_sd.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace norvalin {

class NorvalinDiscovery : public QObject {
    Q_OBJECT
public:
    using StartBrowse = std::function<QCoro::Task<std::unique_ptr<ServiceBrowseHandle>>(QString type)>;

    // By default browses through the Avahi daemon.
    explicit NorvalinDiscovery(StartBrowse startBrowse = {}, QObject *parent = nullptr);
    ~NorvalinDiscovery() override;

    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    const QList<DiscoveredServer> &servers() const { return m_servers; }
    bool isBrowsing() const { return m_handle != nullptr; }

    // One browsed service as a server, or nothing when it cannot be reached.
    static std::optional<DiscoveredServer> mapService(const DnsSdFoundService &service) { return discoveredServer(service); }
    // Deduplicated by host and port (first one wins), sorted by name by character code.
    static QList<DiscoveredServer> serversFrom(const QList<DnsSdFoundService> &services)
    {
        return discoveredServers(services);
    }

    // This device's interfaces with their addresses, against which each server's reach is
    // judged; the system's by default. A listing that fails leaves every server unmarked.
    std::function<QList<InterfaceAddresses>()> ownInterfaces;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> doStart();
    QCoro::Task<void> doStop();
    void onDiscoveryChanged();

    StartBrowse m_startBrowse;
    std::unique_ptr<ServiceBrowseHandle> m_handle;
    QList<DiscoveredServer> m_servers;
    SerialQueue m_chain;
};

} // namespace norvalin
