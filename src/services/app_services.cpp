#include "services/app_services.h"

#include "core/detached.h"
#include "core/errors.h"
#include "platform/ini_preferences.h"

namespace norvalin {

namespace {

QCoro::Task<void> startBrowsingOf(QPointer<ClientController> client)
{
    if (!client) throw Error::state(QStringLiteral("the client role is gone"));
    co_await client->startBrowsing();
}

QCoro::Task<void> stopBrowsingOf(QPointer<ClientController> client)
{
    if (!client) co_return;
    co_await client->stopBrowsing();
}

} // namespace

AppServices::AppServices()
    : m_ownSettings(std::make_unique<SettingsService>(std::make_unique<IniPreferences>()))
    , m_ownHistory(std::make_unique<HistoryStore>()) // opens its database at the first request
    , m_settings(m_ownSettings.get())
    , m_history(m_ownHistory.get())
{
}

AppServices::AppServices(SettingsService *settings, HistoryStore *history)
    : m_settings(settings), m_history(history)
{
}

AppServices::~AppServices()
{
    m_devicesSources.reset();
    m_pingMonitors.reset();
    m_monitorSessions.reset();
    if (m_internet) m_internet->dispose();
    m_internet.reset();
    if (m_client) m_client->dispose();
    m_client.reset();
    m_discovery.reset();
    if (m_server) m_server->dispose();
    m_server.reset();
    if (m_history) m_history->close();
}

QCoro::Task<std::optional<QString>> AppServices::loadSettings()
{
    QPointer<SettingsService> settings = m_settings;
    if (!settings) co_return std::nullopt;
    try {
        co_await settings->load();
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}

QString AppServices::deviceName() const
{
    if (m_nameOverride) return *m_nameOverride;
    return m_settings ? m_settings->deviceName() : defaultDeviceName();
}

ServerController *AppServices::serverController()
{
    if (!m_server) {
        ServerController::Collaborators deps;
        deps.deviceNameSource = [this] { return deviceName(); };
        deps.history = m_history;
        deps.linkProbe = linkProbe();
        if (m_adjustServer) m_adjustServer(deps);
        m_server = std::make_unique<ServerController>(std::move(deps));
    }
    return m_server.get();
}

ClientController *AppServices::clientController()
{
    if (!m_client) {
        ClientController::Collaborators deps;
        deps.deviceNameSource = [this] { return deviceName(); };
        deps.discovery = discovery();
        deps.history = m_history;
        deps.linkProbe = linkProbe();
        if (m_adjustClient) m_adjustClient(deps);
        m_client = std::make_unique<ClientController>(std::move(deps));
    }
    return m_client.get();
}

InternetController *AppServices::internetController()
{
    if (!m_internet) {
        InternetController::Collaborators deps;
        deps.settings = m_settings;
        deps.history = m_history;
        deps.linkProbe = linkProbe();
        if (m_adjustInternet) m_adjustInternet(deps);
        m_internet = std::make_unique<InternetController>(std::move(deps));
    }
    return m_internet.get();
}

NorvalinDiscovery *AppServices::discovery()
{
    if (!m_discovery) m_discovery = std::make_unique<NorvalinDiscovery>();
    return m_discovery.get();
}

std::unique_ptr<DeviceScan> AppServices::makeDeviceScan()
{
    QPointer<ClientController> client = clientController();
    DeviceScanSources sources;
    sources.startBrowsing = [client] { return startBrowsingOf(client); };
    sources.stopBrowsing = [client] { return stopBrowsingOf(client); };
    sources.knownServers = [client] { return client ? client->knownServers() : QList<DiscoveredServer>(); };
    sources.deviceName = [this] { return deviceName(); };
    if (m_adjustDeviceScan) m_adjustDeviceScan(sources);
    return std::make_unique<DeviceScan>(std::move(sources));
}

DevicesScreenSources *AppServices::devicesScreenSources()
{
    if (!m_devicesSources) {
        m_devicesSources = std::make_unique<DevicesScreenSources>(
            [this] { return makeDeviceScan(); },
            [this](const DiscoveredServer &server) {
                ClientController *client = clientController();
                client->select(server);
                startDetached(client->runTest(), QStringLiteral("AppServices: LAN test from a device card")); // runs on by itself; the live page follows the controller
            });
    }
    return m_devicesSources.get();
}

std::unique_ptr<PingMonitor> AppServices::makePingMonitor(QString host, int port)
{
    auto monitor = std::make_unique<PingMonitor>(std::move(host), port);
    if (m_adjustPing) m_adjustPing(*monitor);
    return monitor;
}

PingMonitors *AppServices::pingMonitors()
{
    if (!m_pingMonitors) {
        m_pingMonitors = std::make_unique<PingMonitors>(
            [this](QString host, int port) { return makePingMonitor(std::move(host), port); });
    }
    return m_pingMonitors.get();
}

MadeMonitorSession AppServices::makeMonitorSession(MonitorTarget target, std::chrono::milliseconds interval,
                                                   MonitorSessionOptions options)
{
    MonitorSessionSources sources;
    sources.settings = m_settings;
    sources.history = m_history;
    if (m_adjustMonitor) m_adjustMonitor(sources);
    return norvalin::makeMonitorSession(sources, std::move(target), interval, std::move(options));
}

MonitorSessions *AppServices::monitorSessions()
{
    if (!m_monitorSessions) {
        m_monitorSessions = std::make_unique<MonitorSessions>(
            [this](MonitorTarget target, std::chrono::milliseconds interval, MonitorSessionOptions options) {
                return makeMonitorSession(std::move(target), interval, std::move(options));
            });
    }
    return m_monitorSessions.get();
}

} // namespace norvalin
