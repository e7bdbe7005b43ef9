#include "client/client_controller.h"

#include "client/lan_recording.h"
#include "client/lan_runner.h"
#include "core/errors.h"
#include "core/friendly_errors.h"
#include "core/logging.h"
#include "measure/run_follower.h"
#include "platform/network_facts.h"
#include "history/history_store.h"
#include "platform/http_client.h"

#include <QPointer>
#include <algorithm>
#include <chrono>

namespace norvalin {

ClientController::ClientController(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(collaborators))
    , m_http(std::make_unique<HttpClient>())
{
    if (!m_deps.deviceNameSource) m_deps.deviceNameSource = [] { return QStringLiteral("Norvalin on linux"); };
    if (!m_deps.runnerFactory) {
        m_deps.runnerFactory = [](QString baseUrl) { return std::make_unique<SpeedTestRunner>(std::move(baseUrl)); };
    }
    if (!m_deps.networkIdentity) m_deps.networkIdentity = &currentNetworkIdentity;
    if (!m_deps.lanCandidates) m_deps.lanCandidates = &detectLanIpv4Candidates;
    if (!m_deps.linkProbe) m_deps.linkProbe = &MethodChannelLinkProbe::instance();
    connect(m_deps.discovery, &NorvalinDiscovery::changed, this, &ClientController::onDiscoveryChanged);
    maybeAutoSelect();
}

ClientController::~ClientController()
{
    dispose();
}

QCoro::Task<void> ClientController::startBrowsing() { return m_deps.discovery->start(); }
QCoro::Task<void> ClientController::stopBrowsing() { return m_deps.discovery->stop(); }

QList<DiscoveredServer> ClientController::knownServers() const
{
    QList<DiscoveredServer> all = m_deps.discovery->servers();
    for (const DiscoveredServer &server : m_manual) {
        if (!all.contains(server)) all.append(server);
    }
    return all;
}

void ClientController::select(const DiscoveredServer &server)
{
    m_selected = server;
    notify();
}

void ClientController::maybeAutoSelect()
{
    if (m_selected) return;
    const QList<DiscoveredServer> known = knownServers();
    if (known.size() == 1) m_selected = known.first();
}

void ClientController::onDiscoveryChanged()
{
    maybeAutoSelect();
    notify();
}

std::optional<ServerIdentity> ClientController::parseIdentity(const QByteArray &body)
{
    const nlohmann::json info = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (info.is_discarded() || !info.is_object()) return std::nullopt;
    return ServerIdentity::fromInfoJson(info);
}

QCoro::Task<bool> ClientController::addManualServer(QString host, int port)
{
    DiscoveredServer server{QString(), QString(), host, port};
    QPointer<ClientController> self(this);
    try {
        const HttpResponse reply = co_await m_http->get(QUrl(server.baseUrl() + QStringLiteral("/api/info")), kInfoLimit);
        if (!self || reply.status != 200) co_return false;
        const std::optional<ServerIdentity> identity = parseIdentity(reply.body);
        if (!identity) co_return false;
        server.name = identity->name;
        server.model = identity->model;
    } catch (const std::exception &) {
        co_return false;
    }
    if (!m_manual.contains(server)) m_manual.append(server);
    m_selected = server;
    notify();
    co_return true;
}

QCoro::Task<ClientController::RunOutcome> ClientController::runTest()
{
    RunOutcome outcome;
    if (!m_selected || m_phase == Phase::Testing) co_return outcome;
    const DiscoveredServer server = *m_selected;
    const quint64 token = ++m_runToken;
    const QString deviceName = m_deps.deviceNameSource();
    if (m_runner) m_runner->cancel();

    clearRun(Phase::Testing);

    // Whether this run still owns the controller; checked after every wait before `this`
    // is touched (a disposed controller may be half way through its destruction).
    QPointer<ClientController> self(this);
    auto current = [&] { return self && !m_disposed && m_runToken == token; };

    const LinkInfo ownLink = co_await m_deps.linkProbe->current();
    if (!current()) co_return outcome; // a late answer of a cancelled run is dropped
    m_ownLink = ownLink;

    std::exception_ptr infoFailure;
    try {
        const HttpResponse reply = co_await m_http->get(QUrl(server.baseUrl() + QStringLiteral("/api/info")), kInfoLimit);
        if (!current()) co_return outcome;
        if (reply.status != 200) {
            throw Error::refusedWithStatus(QStringLiteral("Server responded %1").arg(reply.status), reply.status);
        }
        m_serverIdentity = parseIdentity(reply.body);
        if (!m_serverIdentity) {
            throw Error::generic(QStringLiteral("the server's info reply is not a JSON object"));
        }
        notify();
    } catch (...) {
        infoFailure = std::current_exception();
    }
    if (infoFailure) {
        if (!current()) co_return outcome;
        m_phase = Phase::Error;
        m_errorMessage = friendlyErrorMessage(infoFailure);
        outcome.error = m_errorMessage;
        notify();
        co_return outcome;
    }

    // The look-up is copied into the call's frame: one that captures state keeps it while it
    // runs, even when the controller goes away meanwhile.
    const bool sameHost = co_await runsOnThisDevice(server.host, m_deps.lanCandidates, QStringLiteral("ClientController"));
    if (!current()) co_return outcome;

    std::shared_ptr<SpeedTestRunner> runner = m_deps.runnerFactory(server.baseUrl());
    m_runner = runner;
    std::optional<QCoro::Task<bool>> historyWrite;
    auto onReport = [&](TestProgress report) -> QCoro::Task<bool> {
        m_live.take(report);
        Q_EMIT progressed(report);
        if (!current()) co_return false; // a listener cancelled or dropped the run
        if (report.phase == TestPhase::done) {
            outcome.report = report;
            m_finalReport = report;
            m_phase = Phase::Result;
            m_sameHost = sameHost;
            notify();
            // The row is written while the result is posted; both end before the run does.
            historyWrite.emplace(writeHistory(m_serverIdentity, report, sameHost, m_ownLink));
            co_await postResult(server, report, deviceName);
        } else if (report.phase == TestPhase::error) {
            outcome.report = report;
            m_finalReport = report;
            m_phase = Phase::Error;
            m_errorMessage = report.error.value_or(QStringLiteral("unknown failure"));
            outcome.error = m_errorMessage;
            notify();
        } else {
            notify();
        }
        co_return true;
    };
    co_await followRun<TestProgress>(runner->run(), current, onReport); // leaving the sequence stops the engine
    // Nothing below touches `this` unless the run still owns it: the write holds what it needs.
    if (historyWrite) outcome.stored = co_await std::move(*historyWrite);
    if (current() && m_runner == runner) m_runner.reset();
    co_return outcome;
}

QCoro::Task<bool> ClientController::writeHistory(std::optional<ServerIdentity> identity, TestProgress report,
                                                 bool sameHost, LinkInfo ownLink)
{
    QPointer<HistoryStore> history(m_deps.history);
    if (!history) co_return false;
    QPointer<ClientController> self(this);
    ++m_pendingWrites;
    struct Done {
        QPointer<ClientController> self;
        ~Done() { if (self) --self->m_pendingWrites; }
    } done{self};
    std::optional<QString> networkId;
    const auto networkIdentity = m_deps.networkIdentity; // outlives the controller, as above
    try {
        networkId = co_await networkIdentity();
    } catch (const std::exception &e) {
        qCInfo(lcClient).noquote() << "ClientController: network identity lookup failed:" << e.what();
    }
    // From here on only the store and the copies above are used: the controller may be gone.
    if (!history) co_return false;
    LanRunContext context;
    context.peerName = QStringLiteral("Unknown server");
    context.network.id = networkId;
    context.extras.sameHost = sameHost;
    context.extras.link = ownLink;
    if (identity) {
        context.peerName = identity->name;
        context.network.type = identity->networkType; // the server's word for the network
        context.extras.peerLink = identity->link;
    }
    try {
        co_await recordLanRun(*history, report, context);
    } catch (const std::exception &e) {
        qCWarning(lcClient).noquote() << "ClientController: history write failed:" << e.what();
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> ClientController::postResult(DiscoveredServer server, TestProgress report, QString deviceName)
{
    TestResultRecord record;
    record.deviceName = std::move(deviceName);
    record.dlMbps = report.downloadMbps;
    record.ulMbps = report.uploadMbps;
    record.pingMs = report.pingMs;
    record.jitterMs = report.jitterMs;
    record.clientKind = QStringLiteral("app");
    record.clientProcessorLimited = report.processorLimits.thisDevice;
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = QUrl(server.baseUrl() + QStringLiteral("/api/result"));
    request.headers.emplace_back(QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json"));
    request.body = QByteArray::fromStdString(record.toJson().dump());
    // One deadline for the status and the body together.
    const auto deadline = std::chrono::steady_clock::now() + kPostLimit;
    try {
        HttpResponseStream reply = co_await m_http->send(std::move(request), kPostLimit);
        // After the wait only the reply is used, never `this`.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        co_await reply.readAll(std::max(left, std::chrono::milliseconds(1)));
    } catch (const std::exception &) {
        // The server keeps its own copy; a lost post changes nothing here.
    }
}

void ClientController::cancelTest()
{
    if (m_phase == Phase::Testing) resetToBrowsing();
}

void ClientController::backToBrowsing()
{
    resetToBrowsing();
}

void ClientController::resetToBrowsing()
{
    ++m_runToken;
    if (m_runner) {
        m_runner->cancel();
        m_runner.reset();
    }
    clearRun(Phase::Browsing);
}

void ClientController::clearRun(Phase phase)
{
    m_phase = phase;
    m_live = {};
    m_finalReport.reset();
    m_errorMessage.reset();
    m_serverIdentity.reset();
    m_sameHost = false;
    m_ownLink = LinkInfo::unknownLink();
    notify();
}

void ClientController::dispose()
{
    if (m_disposed) return;
    m_disposed = true;
    ++m_runToken;
    if (m_deps.discovery) disconnect(m_deps.discovery, nullptr, this, nullptr);
    if (m_runner) m_runner->cancel();
    m_http->close();
}

void ClientController::notify()
{
    if (!m_disposed) Q_EMIT changed();
}

} // namespace norvalin
