#include "server/server_screen.h"

#include "core/detached.h"
#include "core/formatting.h"
#include "core/logging.h"
#include "measure/processor_load.h"
#include "server/start_serving.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace norvalin {

namespace {

QString whole(double v)
{
    return localeNumber(std::isfinite(v) ? double(std::llround(v)) : 0.0, 0);
}

// Runs after the page is gone: holds the keeper itself so nothing it needs goes away.
QCoro::Task<void> releaseDetached(QPointer<ServerController> controller, std::shared_ptr<ForegroundKeeper> keeper)
{
    try {
        if (controller) co_await controller->stop(); // queued behind a start still running
        if (keeper) co_await keeper->disengage();
    } catch (const std::exception &e) {
        qCWarning(lcServer) << "leaving the server page:" << e.what();
    }
}

} // namespace

QString serverResultRates(const TestResultRecord &record)
{
    //: A result on the server page: %1 is the download, %2 the upload rate.
    return QCoreApplication::translate("ServerScreenState", "%1 / %2 Mbps").arg(whole(record.dlMbps), whole(record.ulMbps));
}

QString serverResultPing(const TestResultRecord &record)
{
    return QCoreApplication::translate("ServerScreenState", "ping %1 ms").arg(whole(record.pingMs));
}

QString serverSameHostNote()
{
    return QCoreApplication::translate("ServerScreenState",
                                       "Both ends of this test were this device. This measured the software path "
                                       "inside this device, not your network. Run Norvalin on a second device and "
                                       "test against that for a real LAN figure.");
}

QString serverProcessorNote(const TestResultRecord &record)
{
    return processorNote(ProcessorLimits{record.serverProcessorLimited, record.clientProcessorLimited});
}

QString serverErrorText(const std::optional<QString> &message)
{
    if (message && !message->isEmpty()) return *message;
    return QCoreApplication::translate("ServerScreenState", "Something went wrong starting the server.");
}

ServerScreenState::ServerScreenState(QObject *parent)
    : QObject(parent), m_keeper(std::make_shared<RealForegroundKeeper>(ForegroundReason::server))
{
}

ServerScreenState::~ServerScreenState()
{
    disconnect(m_connection);
    startDetached(releaseDetached(m_controller, m_keeper), QStringLiteral("ServerScreenState: release"));
}

void ServerScreenState::setController(ServerController *controller)
{
    if (controller == m_controller) return;
    disconnect(m_connection);
    m_controller = controller;
    if (m_controller) {
        m_connection = connect(m_controller, &ServerController::changed, this, &ServerScreenState::onControllerChanged);
    }
    Q_EMIT controllerChanged();
    onControllerChanged();
}

void ServerScreenState::onControllerChanged()
{
    if (m_controller) {
        ServerController *controller = m_controller;
        m_results.update(controller->results(), [controller](const TestResultRecord &r) { return controller->isSameHostResult(r); });
    } else {
        m_results.update({}, {});
    }
    Q_EMIT changed();
}

ServerScreenState::State ServerScreenState::state() const
{
    switch (m_controller ? m_controller->state() : ServerController::State::idle) {
    case ServerController::State::idle: return State::Idle;
    case ServerController::State::starting: return State::Starting;
    case ServerController::State::running: return State::Running;
    case ServerController::State::error: return State::Error;
    }
    return State::Idle;
}

QString ServerScreenState::errorText() const
{
    return serverErrorText(m_controller ? m_controller->errorMessage() : std::nullopt);
}

QString ServerScreenState::serverUrl() const
{
    return m_controller ? m_controller->serverUrlText() : QString();
}

QString ServerScreenState::noAddressText() const
{
    const int port = m_controller ? m_controller->port().value_or(0) : 0;
    //: %1 is the port number.
    return QCoreApplication::translate("ServerScreenState",
                                       "Server is running on port %1, but no network address was found. Connect this "
                                       "device to Wi-Fi, then stop and start the server again.")
        .arg(port);
}

QStringList ServerScreenState::candidates() const
{
    return m_controller ? m_controller->lanCandidates() : QStringList();
}

QString ServerScreenState::lanIp() const
{
    return m_controller ? m_controller->lanIp().value_or(QString()) : QString();
}

bool ServerScreenState::showAddressChoice() const
{
    return m_controller && m_controller->serverUrl() && m_controller->lanCandidates().size() > 1;
}

QString ServerScreenState::busyOwner() const
{
    return m_controller ? m_controller->busyOwnerText() : QString();
}

void ServerScreenState::start()
{
    startDetached(startAndKeepAwake(), QStringLiteral("ServerScreenState: start"));
}

void ServerScreenState::stop()
{
    startDetached(stopAndRelease(), QStringLiteral("ServerScreenState: stop"));
}

void ServerScreenState::selectAddress(const QString &address)
{
    if (m_controller && address != lanIp()) m_controller->selectLanIp(address);
}

QCoro::Task<void> ServerScreenState::startAndKeepAwake()
{
    // Only a page that is still open keeps the device awake.
    QPointer<ServerScreenState> self = this;
    co_await startServingAwake(m_controller, m_keeper, [self] { return !self.isNull(); });
}

QCoro::Task<void> ServerScreenState::stopAndRelease()
{
    QPointer<ServerController> controller = m_controller;
    std::shared_ptr<ForegroundKeeper> keeper = m_keeper;
    try {
        if (controller) co_await controller->stop();
        co_await keeper->disengage();
    } catch (const std::exception &e) {
        qCWarning(lcServer) << "keep-awake:" << e.what();
    }
}

} // namespace norvalin
