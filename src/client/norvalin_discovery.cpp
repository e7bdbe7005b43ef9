#include "client/norvalin_discovery.h"

#include "client/server_reach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "platform/network_interfaces.h"
#include "protocol/measurement.h"

namespace norvalin {

NorvalinDiscovery::NorvalinDiscovery(StartBrowse startBrowse, QObject *parent)
    : QObject(parent)
    , ownInterfaces(&systemInterfaces)
    , m_startBrowse(startBrowse ? std::move(startBrowse) : StartBrowse(&DnsSdBrowser::browse))
{
}

NorvalinDiscovery::~NorvalinDiscovery() = default;

QCoro::Task<void> NorvalinDiscovery::start()
{
    return m_chain.run<void>([this] { return doStart(); });
}

QCoro::Task<void> NorvalinDiscovery::stop()
{
    return m_chain.run<void>([this] { return doStop(); });
}

QCoro::Task<void> NorvalinDiscovery::doStart()
{
    if (m_handle) co_return;
    std::unique_ptr<ServiceBrowseHandle> handle = co_await m_startBrowse(QString::fromLatin1(kNorvalinServiceType));
    m_handle = std::move(handle);
    connect(m_handle.get(), &ServiceBrowseHandle::changed, this, &NorvalinDiscovery::onDiscoveryChanged);
    onDiscoveryChanged();
}

QCoro::Task<void> NorvalinDiscovery::doStop()
{
    if (!m_handle) co_return;
    std::unique_ptr<ServiceBrowseHandle> handle = std::move(m_handle);
    m_handle.reset();
    disconnect(handle.get(), nullptr, this, nullptr);
    handle->stop();
    m_servers.clear();
    Q_EMIT changed();
}

void NorvalinDiscovery::onDiscoveryChanged()
{
    if (!m_handle) return;
    m_servers = serversFrom(m_handle->services());
    try {
        const QList<InterfaceAddresses> interfaces = ownInterfaces();
        for (DiscoveredServer &server : m_servers) server.reach = serverReach(server.host, interfaces);
    } catch (const Error &e) {
        qCInfo(lcClient) << "NorvalinDiscovery: cannot tell where the servers lie:" << e.toString();
    }
    Q_EMIT changed();
}

} // namespace norvalin
