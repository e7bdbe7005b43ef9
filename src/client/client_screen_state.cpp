#include "client/client_screen_state.h"

#include "client/discovery_screen.h"
#include "core/logging.h"

namespace norvalin {

namespace {

QString phaseName(ClientController::Phase phase)
{
    switch (phase) {
    case ClientController::Phase::browsing: return QStringLiteral("browsing");
    case ClientController::Phase::testing: return QStringLiteral("testing");
    case ClientController::Phase::result: return QStringLiteral("result");
    case ClientController::Phase::error: return QStringLiteral("error");
    }
    return QString();
}

} // namespace

ClientScreenState::ClientScreenState(QObject *parent) : QObject(parent) {}

ClientScreenState::~ClientScreenState()
{
    disconnect(m_connection);
}

void ClientScreenState::setController(ClientController *controller)
{
    if (controller == m_controller) return;
    disconnect(m_connection);
    m_controller = controller;
    if (controller) m_connection = connect(controller, &ClientController::changed, this, &ClientScreenState::changed);
    Q_EMIT controllerChanged();
    Q_EMIT changed();
}

QString ClientScreenState::phase() const
{
    return phaseName(m_controller ? m_controller->phase() : ClientController::Phase::browsing);
}

double ClientScreenState::download() const { return m_controller ? m_controller->download() : 0; }
double ClientScreenState::upload() const { return m_controller ? m_controller->upload() : 0; }
double ClientScreenState::progress() const { return m_controller ? m_controller->progress() : 0; }

QString ClientScreenState::errorMessage() const
{
    return m_controller ? m_controller->errorMessage().value_or(QString()) : QString();
}

QString ClientScreenState::failedPhase() const
{
    if (!m_controller || !m_controller->finalReport() || !m_controller->finalReport()->failedPhase) return QString();
    return testPhaseName(*m_controller->finalReport()->failedPhase);
}

bool ClientScreenState::hasReport() const { return m_controller && m_controller->finalReport(); }

QVariantMap ClientScreenState::report() const
{
    if (!hasReport()) return {};
    const TestProgress &r = *m_controller->finalReport();
    return {{QStringLiteral("download"), r.downloadMbps},
            {QStringLiteral("upload"), r.uploadMbps},
            {QStringLiteral("ping"), r.pingMs},
            {QStringLiteral("jitter"), r.jitterMs}};
}

bool ClientScreenState::sameHost() const { return m_controller && m_controller->sameHost(); }
bool ClientScreenState::hasServer() const { return m_controller && m_controller->serverIdentity(); }
QString ClientScreenState::serverName() const { return hasServer() ? m_controller->serverIdentity()->name : QString(); }

QString ClientScreenState::serverNetworkType() const
{
    return hasServer() ? m_controller->serverIdentity()->networkType : QString();
}

LinkView ClientScreenState::ownLink() const
{
    return LinkView(m_controller ? m_controller->ownLink() : LinkInfo::unknownLink());
}

LinkView ClientScreenState::serverLink() const
{
    return LinkView(hasServer() ? m_controller->serverIdentity()->link : LinkInfo::unknownLink());
}

QVariantList ClientScreenState::servers() const
{
    QVariantList out;
    if (!m_controller) return out;
    const std::optional<DiscoveredServer> &selected = m_controller->selected();
    for (const DiscoveredServer &s : knownServers(m_controller->knownServers(), {})) {
        out.append(QVariantMap{{QStringLiteral("name"), s.name},
                               {QStringLiteral("model"), s.model},
                               {QStringLiteral("host"), s.host},
                               {QStringLiteral("port"), s.port},
                               {QStringLiteral("title"), serverCardTitle(s)},
                               {QStringLiteral("subtitle"), serverCardSubtitle(s)},
                               {QStringLiteral("selected"), selected && *selected == s}});
    }
    return out;
}

bool ClientScreenState::hasSelection() const { return m_controller && m_controller->selected(); }

void ClientScreenState::startBrowsing() { browse(true); }
void ClientScreenState::stopBrowsing() { browse(false); }

// Runs on by itself; a failure only goes to the log.
QCoro::Task<void> ClientScreenState::browse(bool start)
{
    QPointer<ClientController> controller = m_controller;
    if (!controller) co_return;
    try {
        if (start) {
            co_await controller->startBrowsing();
        } else {
            co_await controller->stopBrowsing();
        }
    } catch (const std::exception &e) {
        qCInfo(lcClient).noquote() << (start ? "looking for servers failed:" : "stopping the server search failed:")
                                   << e.what();
    }
}

void ClientScreenState::select(const QString &host, int port)
{
    if (!m_controller) return;
    for (const DiscoveredServer &s : m_controller->knownServers()) {
        if (s.host == host && s.port == port) {
            m_controller->select(s);
            return;
        }
    }
}

void ClientScreenState::addManualServer(const QString &host, int port)
{
    checkManualServer(host, port);
}

QCoro::Task<void> ClientScreenState::checkManualServer(const QString &hostArg, int port)
{
    const QString host = hostArg; // copied before the first wait
    QPointer<ClientScreenState> self(this);
    QPointer<ClientController> controller = m_controller;
    bool reachable = false;
    if (controller) reachable = co_await controller->addManualServer(host, port);
    if (self) Q_EMIT self->manualServerChecked(host, port, reachable);
}

void ClientScreenState::runTest()
{
    if (m_controller) m_controller->runTest(); // runs on by itself; the page follows the phases
}

void ClientScreenState::cancelTest()
{
    if (m_controller) m_controller->cancelTest();
}

void ClientScreenState::backToBrowsing()
{
    if (m_controller) m_controller->backToBrowsing();
}

} // namespace norvalin
