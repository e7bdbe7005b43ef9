#include "server/server_controller.h"

#include "core/detached.h"
#include "core/friendly_errors.h"
#include "core/lan_addresses.h"
#include "core/logging.h"
#include "platform/network_facts.h"
#include "history/history_store.h"
#include "server/received_recording.h"

#include <QPointer>
#include <qcoro/qcorotimer.h>

namespace norvalin {

namespace {

// Thrown inside a start when the controller went away or was disposed while it waited.
struct StartAbandoned {};

QCoro::Task<void> nothingToDo()
{
    co_return;
}

// Closes what a start opened when its controller is gone: only what it is given is touched.
QCoro::Task<void> closeAbandonedStart(std::shared_ptr<NorvalinServer> server, std::shared_ptr<NorvalinAdvertiser> advertiser)
{
    try {
        co_await advertiser->stop();
    } catch (const std::exception &e) {
        qCInfo(lcServer).noquote() << "ServerController: mDNS withdrawal failed:" << e.what();
    }
    if (server) co_await server->stop();
}

} // namespace

ServerController::ServerController(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(collaborators))
{
    if (!m_deps.deviceNameSource) m_deps.deviceNameSource = [] { return QStringLiteral("Norvalin on linux"); };
    if (!m_deps.serverFactory) {
        m_deps.serverFactory = [](ProtocolHandlers handlers) { return std::make_unique<NorvalinServer>(std::move(handlers)); };
    }
    m_advertiser = m_deps.advertiser ? std::move(m_deps.advertiser) : std::make_unique<NorvalinAdvertiser>();
    if (!m_deps.addressLookup) m_deps.addressLookup = &detectLanIpv4Candidates;
    if (!m_deps.networkTypeLookup) m_deps.networkTypeLookup = [] { return currentNetworkType(); };
    if (!m_deps.linkProbe) m_deps.linkProbe = &MethodChannelLinkProbe::instance();
    m_busyTimer.setInterval(m_deps.busyPollInterval);
    connect(&m_busyTimer, &QTimer::timeout, this, &ServerController::pollBusy);
}

ServerController::~ServerController() = default;

// A start or stop queued behind one that is still running begins only when that one
// ends, possibly after the controller is gone.
QCoro::Task<void> ServerController::start()
{
    QPointer<ServerController> self(this);
    return m_tail.run<void>([self] {
        if (!self) return nothingToDo();
        return self->doStart();
    });
}

QCoro::Task<void> ServerController::stop()
{
    QPointer<ServerController> self(this);
    return m_tail.run<void>([self] {
        if (!self) return nothingToDo();
        return self->doStop();
    });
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

    QPointer<ServerController> self(this);
    const auto current = [&] { return self && !m_disposed; };
    // Copies held by this frame: they stay valid when the controller is destroyed while
    // one of them runs.
    const std::shared_ptr<NorvalinAdvertiser> advertiser = m_advertiser;
    const std::function<QCoro::Task<QString>()> networkTypeLookup = m_deps.networkTypeLookup;
    const std::function<QCoro::Task<QStringList>()> addressLookup = m_deps.addressLookup;
    const LinkProbe *const linkProbe = m_deps.linkProbe;
    std::shared_ptr<NorvalinServer> server;
    bool abandoned = false;
    std::exception_ptr failure;
    try {
        const QString name = m_deps.deviceNameSource();
        m_name = name;

        QString networkType = QStringLiteral("unknown");
        try {
            networkType = co_await networkTypeLookup();
        } catch (const std::exception &e) {
            qCInfo(lcServer).noquote() << "ServerController: network type lookup failed:" << e.what();
        }
        if (!current()) throw StartAbandoned{};
        m_networkType = networkType;

        LinkInfo link = LinkInfo::unknownLink();
        try {
            link = co_await linkProbe->current();
        } catch (const std::exception &e) {
            qCInfo(lcServer).noquote() << "ServerController: link probe failed:" << e.what();
        }
        if (!current()) throw StartAbandoned{};
        m_serverLink = link;

        ProtocolHandlers handlers;
        const ServerIdentity identity{name, QStringLiteral("linux"), networkType, link};
        handlers.identitySource = [identity] { return identity; };
        handlers.onResult = [self](const TestResultRecord &record) {
            if (self) self->onResult(record);
        };
        handlers.isSameHost = [self](const std::optional<QString> &address) { return self && self->isSameHost(address); };
        server = m_deps.serverFactory(std::move(handlers));
        m_server = server;
        const int port = co_await server->start();
        if (!current()) throw StartAbandoned{};
        m_port = port;

        const QStringList candidates = co_await addressLookup();
        if (!current()) throw StartAbandoned{};
        m_candidates = candidates;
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
            co_await advertiser->start(name, port);
        } catch (const std::exception &e) {
            qCInfo(lcServer).noquote() << "ServerController: mDNS announcement failed:" << e.what()
                                       << "(the server runs unannounced)";
        }
        if (!current()) throw StartAbandoned{};
        m_state = State::running;
        startBusyPolling();
    } catch (const StartAbandoned &) {
        abandoned = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (abandoned || !current()) {
        co_await closeAbandonedStart(std::move(server), advertiser);
        co_return;
    }
    if (failure) {
        m_errorMessage = friendlyErrorMessage(failure);
        m_state = State::error;
        m_server.reset();
        m_port.reset();
        if (server) {
            co_await server->stop();
            if (!current()) co_return;
        }
    }
    notify();
}

QCoro::Task<void> ServerController::doStop()
{
    if (m_state == State::idle) co_return;
    QPointer<ServerController> self(this);
    stopBusyPolling();
    // Held here, so that both are closed also when the controller goes away meanwhile.
    const std::shared_ptr<NorvalinAdvertiser> advertiser = m_advertiser;
    const std::shared_ptr<NorvalinServer> server = m_server;
    try {
        co_await advertiser->stop();
    } catch (const std::exception &e) {
        // The announcement is gone or will time out; the server closes all the same.
        qCWarning(lcServer).noquote() << "ServerController: mDNS withdrawal failed:" << e.what();
    }
    if (server) co_await server->stop();
    if (!self) co_return;
    if (m_server == server) m_server.reset();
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
    LanResultExtras extras;
    extras.sameHost = isSameHost(record.peerAddress);
    extras.link = m_serverLink;
    startDetached(writeHistory(m_deps.history, record, m_networkType, m_networkIdentity, extras), QStringLiteral("ServerController: history write")); // runs on in the background
    Q_EMIT resultReceived(record);
    notify();
}

// Everything it stores comes in with the call: the controller may be gone by the time it runs.
QCoro::Task<void> ServerController::writeHistory(QPointer<HistoryStore> history, TestResultRecord record,
                                                 QString networkType, std::optional<QString> networkIdentity,
                                                 LanResultExtras extras)
{
    // The client's reply goes out first; the file is written on the next pass of the loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!history) co_return;
    try {
        const ReceivedResultContext context{RecordedNetwork{networkType, networkIdentity}, extras};
        co_await recordReceivedResult(*history, record, context);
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
