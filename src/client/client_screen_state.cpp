#include "client/client_screen_state.h"

#include "core/detached.h"
#include "core/friendly_errors.h"
#include "core/latency_copy.h"
#include "client/discovery_screen.h"
#include "client/live_test_screen.h"
#include "client/result_copy.h"
#include "core/logging.h"
#include "measure/speed_phase.h"

namespace norvalin {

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
    if (controller) {
        m_connection = connect(controller, &ClientController::changed, this, &ClientScreenState::onControllerChanged);
    }
    Q_EMIT controllerChanged();
    onControllerChanged();
}

void ClientScreenState::onControllerChanged()
{
    if (m_controller) {
        m_servers.update(m_controller->knownServers(), m_controller->selected());
    } else {
        m_servers.update({}, std::nullopt);
    }
    Q_EMIT changed();
}

ClientScreenState::Phase ClientScreenState::phase() const
{
    return m_controller ? m_controller->phase() : Phase::Browsing;
}

double ClientScreenState::progress() const { return barFraction(m_controller ? m_controller->progress() : 0); }

TestPhase ClientScreenState::livePhase() const { return m_controller ? m_controller->reportPhase() : TestPhase::ping; }

QString ClientScreenState::phaseLabel() const { return livePhaseLabel(livePhase()); }

double ClientScreenState::figure() const
{
    return m_controller ? liveFigure(livePhase(), m_controller->download(), m_controller->upload()) : 0;
}

QString ClientScreenState::figureText() const { return statTileText(figure(), QStringLiteral("Mbps")); }

QString ClientScreenState::failedDuring() const
{
    if (!m_controller || !m_controller->finalReport() || !m_controller->finalReport()->failedPhase) return QString();
    return failedDuringText(failedPhaseWord(*m_controller->finalReport()->failedPhase)).value_or(QString());
}

QString ClientScreenState::errorText() const
{
    // The engine's failure is worded by its codes (its text may be in the user's language);
    // the controller's own message, from the info check, already is a sentence.
    const TestProgress *report = m_controller && m_controller->finalReport() ? &*m_controller->finalReport() : nullptr;
    if (phase() == Phase::Error && report && report->failure) return friendlyErrorMessage(report->failure);
    return liveErrorText(m_controller ? m_controller->errorMessage() : std::nullopt);
}

bool ClientScreenState::hasReport() const { return m_controller && m_controller->finalReport(); }
double ClientScreenState::resultDownload() const { return hasReport() ? m_controller->finalReport()->downloadMbps : 0; }
double ClientScreenState::resultUpload() const { return hasReport() ? m_controller->finalReport()->uploadMbps : 0; }
double ClientScreenState::resultPing() const { return hasReport() ? m_controller->finalReport()->pingMs : 0; }
double ClientScreenState::resultJitter() const { return hasReport() ? m_controller->finalReport()->jitterMs : 0; }
QString ClientScreenState::verdict() const { return resultVerdict(resultDownload(), sameHost()); }
bool ClientScreenState::sameHost() const { return m_controller && m_controller->sameHost(); }
QString ClientScreenState::sameHostNote() const { return norvalin::sameHostNote(); }
QString ClientScreenState::processorNote() const
{
    return hasReport() ? norvalin::processorNote(m_controller->finalReport()->processorLimits) : QString();
}
SpeedSeriesView ClientScreenState::series() const
{
    return m_controller ? SpeedSeriesView(m_controller->series()) : SpeedSeriesView();
}

namespace {
LatencyUnderLoadSummary latencyOf(const ClientController *controller)
{
    if (!controller || !controller->finalReport()) return {};
    return controller->finalReport()->latencyUnderLoad.value_or(LatencyUnderLoadSummary{});
}
} // namespace

QString ClientScreenState::latencyLine() const { return latencyMediansLine(latencyOf(m_controller)); }
QString ClientScreenState::bloatLine() const { return latencyBloatLine(latencyOf(m_controller)); }
QString ClientScreenState::gradeLetter() const
{
    const auto grade = latencyOf(m_controller).grade;
    return grade ? norvalin::gradeLetter(*grade) : QString();
}
QString ClientScreenState::responsivenessLine() const { return roundTripsLine(latencyOf(m_controller)); }

bool ClientScreenState::hasServer() const { return m_controller && m_controller->serverIdentity(); }
QString ClientScreenState::serverName() const { return hasServer() ? m_controller->serverIdentity()->name : QString(); }

QString ClientScreenState::peerLine() const
{
    return hasServer() ? resultPeerLine(serverName(), m_controller->serverIdentity()->networkType) : QString();
}

LinkView ClientScreenState::ownLink() const
{
    return LinkView(m_controller ? m_controller->ownLink() : LinkInfo::unknownLink());
}

LinkView ClientScreenState::serverLink() const
{
    return LinkView(hasServer() ? m_controller->serverIdentity()->link : LinkInfo::unknownLink());
}

bool ClientScreenState::hasSelection() const { return m_controller && m_controller->selected(); }

QString ClientScreenState::tileText(double value, const QString &unit) const { return statTileText(value, unit); }

void ClientScreenState::startBrowsing() { startDetached(browse(true), QStringLiteral("ClientScreenState: browse start")); }
void ClientScreenState::stopBrowsing() { startDetached(browse(false), QStringLiteral("ClientScreenState: browse stop")); }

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

void ClientScreenState::select(int row)
{
    if (m_controller && row >= 0 && row < m_servers.count()) m_controller->select(m_servers.server(row));
}

QString ClientScreenState::manualAddressError(const QString &hostText, const QString &portText) const
{
    return checkManualAddress(hostText, portText).error;
}

int ClientScreenState::addManualAddress(const QString &hostText, const QString &portText)
{
    const ManualAddressCheck check = checkManualAddress(hostText, portText);
    if (!check.address) return 0;
    const int number = ++m_lastCheck;
    startDetached(checkManualServer(number, check.address->host, check.address->port), QStringLiteral("ClientScreenState: address check"));
    return number;
}

QCoro::Task<void> ClientScreenState::checkManualServer(int check, QString hostArg, int port)
{
    const QString host = hostArg; // copied before the first wait
    QPointer<ClientScreenState> self(this);
    QPointer<ClientController> controller = m_controller;
    bool reachable = false;
    if (controller) reachable = co_await controller->addManualServer(host, port);
    if (!self) co_return;
    Q_EMIT self->manualAddressChecked(check, reachable, reachable ? QString() : manualAddressFailure({host, port}));
}

void ClientScreenState::runTest()
{
    // The page follows the phases.
    if (m_controller) startDetached(m_controller->runTest(), QStringLiteral("ClientScreenState: test run"));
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
