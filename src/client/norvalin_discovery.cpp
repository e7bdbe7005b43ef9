#include "client/norvalin_discovery.h"

#include "protocol/measurement.h"

#include <QSet>
#include <QStringDecoder>

namespace norvalin {

namespace {

// A TXT value as UTF-8 text; nothing when absent or not valid UTF-8.
std::optional<QString> txtString(const DnsSdFoundService &service, const QByteArray &key)
{
    if (!service.txt) return std::nullopt;
    for (const auto &[name, value] : *service.txt) {
        if (name != key) continue;
        if (!value) return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(*value);
        if (decoder.hasError()) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

std::optional<QString> resolveHost(const DnsSdFoundService &service)
{
    if (service.addresses) {
        for (const auto &[address, family] : *service.addresses) {
            if (family == DnsSdFoundService::Family::IPv4) return address;
        }
    }
    return service.hostName;
}

} // namespace

NorvalinDiscovery::NorvalinDiscovery(StartBrowse startBrowse, QObject *parent)
    : QObject(parent)
    , m_startBrowse(startBrowse ? std::move(startBrowse) : StartBrowse(&DnsSdBrowser::browse))
{
}

NorvalinDiscovery::~NorvalinDiscovery() = default;

std::optional<DiscoveredServer> NorvalinDiscovery::mapService(const DnsSdFoundService &service)
{
    if (!service.port) return std::nullopt;
    const std::optional<QString> host = resolveHost(service);
    if (!host || host->isEmpty()) return std::nullopt;
    QString name;
    if (service.name && !service.name->isEmpty()) {
        name = *service.name;
    } else {
        name = txtString(service, "name").value_or(QStringLiteral("Norvalin Server"));
    }
    return DiscoveredServer{name, txtString(service, "model").value_or(QString()), *host, *service.port};
}

QList<DiscoveredServer> NorvalinDiscovery::serversFrom(const QList<DnsSdFoundService> &services)
{
    QList<DiscoveredServer> kept;
    QSet<QString> seen;
    for (const DnsSdFoundService &service : services) {
        std::optional<DiscoveredServer> server = mapService(service);
        if (!server) continue;
        const QString key = QStringLiteral("%1:%2").arg(server->host).arg(server->port);
        if (seen.contains(key)) continue;
        seen.insert(key);
        kept.append(*server);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    return kept;
}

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
    Q_EMIT changed();
}

} // namespace norvalin
