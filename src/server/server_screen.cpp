#include "server/server_screen.h"

#include "core/logging.h"
#include "server/start_serving.h"

#include <QVariantMap>
#include <cmath>

namespace norvalin {

namespace {

QString whole(double v)
{
    return QString::number(std::isfinite(v) ? std::llround(v) : 0);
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
    return QStringLiteral("%1 / %2 Mbps").arg(whole(record.dlMbps), whole(record.ulMbps));
}

QString serverResultSubtitle(const TestResultRecord &record, bool sameHost)
{
    QString text = QStringLiteral("ping %1 ms").arg(whole(record.pingMs));
    if (sameHost) {
        text += QStringLiteral("\nBoth ends of this test were this device. This measured the software path inside "
                               "this device, not your network. Run Norvalin on a second device and test against "
                               "that for a real LAN figure.");
    }
    return text;
}

QString serverErrorText(const std::optional<QString> &message)
{
    if (message && !message->isEmpty()) return *message;
    return QStringLiteral("Something went wrong starting the server.");
}

ServerScreenState::ServerScreenState(QObject *parent)
    : QObject(parent), m_keeper(std::make_shared<RealForegroundKeeper>(ForegroundReason::server))
{
}

ServerScreenState::~ServerScreenState()
{
    disconnect(m_connection);
    releaseDetached(m_controller, m_keeper);
}

void ServerScreenState::setController(ServerController *controller)
{
    if (controller == m_controller) return;
    disconnect(m_connection);
    m_controller = controller;
    if (m_controller) m_connection = connect(m_controller, &ServerController::changed, this, &ServerScreenState::changed);
    Q_EMIT controllerChanged();
    Q_EMIT changed();
}

int ServerScreenState::state() const
{
    return m_controller ? m_controller->stateValue() : int(ServerController::State::idle);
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
    return QStringLiteral("Server is running on port %1, but no network address was found. Connect this device to "
                          "Wi-Fi, then stop and start the server again.")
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

QVariantList ServerScreenState::results() const
{
    QVariantList list;
    if (!m_controller) return list;
    for (const TestResultRecord &r : m_controller->results()) {
        const bool same = m_controller->isSameHostResult(r);
        list.append(QVariantMap{{QStringLiteral("title"), r.deviceName},
                                {QStringLiteral("rates"), serverResultRates(r)},
                                {QStringLiteral("subtitle"), serverResultSubtitle(r, same)},
                                {QStringLiteral("sameHost"), same}});
    }
    return list;
}

void ServerScreenState::start()
{
    startAndKeepAwake();
}

void ServerScreenState::stop()
{
    stopAndRelease();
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
