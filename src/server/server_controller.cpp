#include "server/server_controller.h"

#include "core/friendly_errors.h"
#include "core/lan_addresses.h"
#include "core/logging.h"
#include "platform/network_facts.h"
#include "history/history_store.h"

#include <QPointer>

namespace norvalin {

ServerController::ServerController(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(collaborators))
{
    if (!m_deps.deviceNameSource) m_deps.deviceNameSource = [] { return QStringLiteral("Norvalin on linux"); };
    if (!m_deps.serverFactory) {
        m_deps.serverFactory = [](ProtocolHandlers handlers) { return std::make_unique<NorvalinServer>(std::move(handlers)); };
    }
    if (!m_deps.advertiser) m_deps.advertiser = std::make_unique<NorvalinAdvertiser>();
    if (!m_deps.addressLookup) m_deps.addressLookup = &detectLanIpv4Candidates;
    if (!m_deps.networkTypeLookup) m_deps.networkTypeLookup = [] { return currentNetworkType(); };
    if (!m_deps.linkProbe) m_deps.linkProbe = &MethodChannelLinkProbe::instance();
    m_busyTimer.setInterval(m_deps.busyPollInterval);
    connect(&m_busyTimer, &QTimer::timeout, this, &ServerController::pollBusy);
}

ServerController::~ServerController() = default;

QCoro::Task<void> ServerController::start()
{
    return m_tail.run<void>([this] { return doStart(); });
}

QCoro::Task<void> ServerController::stop()
{
    return m_tail.run<void>([this] { return doStop(); });
}

std::optional<QString> ServerController::serverUrl() const
{
    if (m_lanIp && m_port) return QStringLiteral("http://%1:%2").arg(*m_lanIp).arg(*m_port);
    return std::nullopt;
}

std::optional<QString> ServerController::busyOwnerIp() const
{
    return m_server ? m_server->busyGuard().ownerIp() : std::nullopt;
}

void ServerController::selectLanIp(const QString &address)
{
    if (!m_candidates.contains(address)) return;
    m_preferredLanIp = address;
    m_lanIp = address;
    notify();
}

QCoro::Task<void> ServerController::doStart()
{
    if (m_state == State::running) co_return;
    m_state = State::starting;
    m_errorMessage.reset();
    notify();
    try {
        m_name = m_deps.deviceNameSource();
        try {
            m_networkType = co_await m_deps.networkTypeLookup();
        } catch (const std::exception &e) {
            qCInfo(lcServer).noquote() << "ServerController: network type lookup failed:" << e.what();
            m_networkType = QStringLiteral("unknown");
        }
        m_serverLink = co_await m_deps.linkProbe->current();

        ProtocolHandlers handlers;
        const ServerIdentity identity{m_name, QStringLiteral("linux"), m_networkType, m_serverLink};
        handlers.identitySource = [identity] { return identity; };
        QPointer<ServerController> self(this);
        handlers.onResult = [self](const TestResultRecord &record) {
            if (self) self->onResult(record);
        };
        handlers.isSameHost = [self](const std::optional<QString> &address) { return self && self->isSameHost(address); };
        m_server = m_deps.serverFactory(std::move(handlers));
        m_port = co_await m_server->start();

        m_candidates = co_await m_deps.addressLookup();
        if (m_preferredLanIp && m_candidates.contains(*m_preferredLanIp)) {
            m_lanIp = m_preferredLanIp;
        } else if (!m_candidates.isEmpty()) {
            m_lanIp = m_candidates.first();
        } else {
            m_lanIp.reset();
        }
        m_networkIdentity = networkIdentityForIpv4(m_lanIp);
        m_ownAddresses = m_candidates;
        if (m_lanIp && !m_ownAddresses.contains(*m_lanIp)) m_ownAddresses.append(*m_lanIp);

        try {
            co_await m_deps.advertiser->start(m_name, *m_port);
        } catch (const std::exception &e) {
            qCInfo(lcServer).noquote() << "ServerController: mDNS announcement failed:" << e.what()
                                       << "(the server runs unannounced)";
        }
        m_state = State::running;
        startBusyPolling();
    } catch (...) {
        m_errorMessage = friendlyErrorMessage(std::current_exception());
        m_state = State::error;
    }
    if (m_state == State::error) {
        if (m_server) {
            std::unique_ptr<NorvalinServer> server = std::move(m_server);
            co_await server->stop();
        }
        m_port.reset();
    }
    notify();
}

QCoro::Task<void> ServerController::doStop()
{
    if (m_state == State::idle) co_return;
    stopBusyPolling();
    co_await m_deps.advertiser->stop();
    if (m_server) {
        std::unique_ptr<NorvalinServer> server = std::move(m_server);
        co_await server->stop();
    }
    m_port.reset();
    m_state = State::idle;
    m_candidates.clear();
    notify();
}

bool ServerController::isSameHost(const std::optional<QString> &address) const
{
    return address && isSameHostPeer(address, m_ownAddresses);
}

void ServerController::onResult(const TestResultRecord &record)
{
    if (m_state != State::running) return;
    m_results.prepend(record);
    while (m_results.size() > kMaxResults) m_results.removeLast();
    writeHistory(record); // runs on in the background
    Q_EMIT resultReceived(record);
    notify();
}

QCoro::Task<void> ServerController::writeHistory(TestResultRecord record)
{
    if (m_deps.history == nullptr) co_return;
    QPointer<HistoryStore> history(m_deps.history);
    LanResultExtras extras;
    extras.sameHost = isSameHost(record.peerAddress);
    extras.link = m_serverLink;
    try {
        co_await history->insert(QStringLiteral("received"), record.deviceName, record.clientKind, QStringLiteral("server"),
                                 m_networkType, m_networkIdentity, record.dlMbps, record.ulMbps, record.pingMs,
                                 record.jitterMs, extras);
    } catch (const std::exception &e) {
        qCWarning(lcServer).noquote() << "ServerController: history write failed:" << e.what();
    }
}

void ServerController::startBusyPolling()
{
    if (m_disposed) return;
    m_busyOwner = busyOwnerIp();
    m_busyTimer.start();
}

void ServerController::stopBusyPolling()
{
    m_busyTimer.stop();
}

void ServerController::pollBusy()
{
    const std::optional<QString> owner = busyOwnerIp();
    if (owner != m_busyOwner) {
        m_busyOwner = owner;
        notify();
    }
}

void ServerController::dispose()
{
    m_disposed = true;
    stopBusyPolling();
}

void ServerController::notify()
{
    if (!m_disposed) Q_EMIT changed();
}

} // namespace norvalin
