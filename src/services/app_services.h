#pragma once
// The one place that builds the application's long-lived objects, for the window and the
// commands alike: the settings, the history store with its network names, the discovery,
// the link probe, the two role controllers, the internet test's controller, each made at
// its first lookup, and the sessions of the tools and of monitoring: the devices scan over
// the client role's browse, the ping monitor and the monitoring session.
#include "client/client_controller.h"
#include "client/norvalin_discovery.h"
#include "core/link_probe.h"
#include "core/settings_service.h"
#include "history/history_store.h"
#include "internet/internet_controller.h"
#include "monitor/monitor_session.h"
#include "server/server_controller.h"
#include "tools/devices/devices_screen.h"
#include "tools/ping/ping_screen.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace norvalin {

class AppServices {
public:
    // Owns settings over the user's preferences and the history store at its usual place.
    AppServices();
    // Borrows both; they must outlive this object.
    AppServices(SettingsService *settings, HistoryStore *history);
    // Disposes of the internet controller, of the client controller before the discovery
    // it listens to, then of the server controller, and closes the history store.
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    // Reads the stored settings. When they cannot be read the defaults stay and the reason
    // is given back.
    QCoro::Task<std::optional<QString>> loadSettings();

    SettingsService *settings() const { return m_settings; }
    HistoryStore *history() const { return m_history; }
    // The names given to networks, kept beside the results.
    NetworkLabels *networkLabels() const { return m_history ? &m_history->labels() : nullptr; }
    // How this device is attached, as the platform describes it.
    const LinkProbe *linkProbe() const { return &MethodChannelLinkProbe::instance(); }
    ServerController *serverController();
    ClientController *clientController();
    InternetController *internetController();
    // The browse for LAN test servers; the client controller listens to this one.
    NorvalinDiscovery *discovery();

    // Changes what the client controller is made from, before its first lookup (tests use
    // it for a shorter measurement).
    void adjustClient(std::function<void(ClientController::Collaborators &)> adjust) { m_adjustClient = std::move(adjust); }
    // The same for the server controller (ports and announcements of their own).
    void adjustServer(std::function<void(ServerController::Collaborators &)> adjust) { m_adjustServer = std::move(adjust); }

    // The same for the internet test's controller (the service given on the command line,
    // a test's own engine).
    void adjustInternet(std::function<void(InternetController::Collaborators &)> adjust) { m_adjustInternet = std::move(adjust); }

    // One devices scan session over the client role's server browse and known servers, with
    // this device's name (the devices page and `norvalin scan`).
    std::unique_ptr<DeviceScan> makeDeviceScan();
    // What the devices page draws on: its scans and the test of a server it found.
    DevicesScreenSources *devicesScreenSources();
    // Changes what each scan session is made from (tests give a network of their own).
    void adjustDeviceScan(std::function<void(DeviceScanSources &)> adjust) { m_adjustDeviceScan = std::move(adjust); }

    // A ping monitor for that host and port (the ping page and `norvalin ping`).
    std::unique_ptr<PingMonitor> makePingMonitor(QString host, int port);
    // The same as the ping page gets it.
    PingMonitors *pingMonitors();
    // Changes each monitor once it is made (tests give a scripted probe).
    void adjustPingMonitor(std::function<void(PingMonitor &)> adjust) { m_adjustPing = std::move(adjust); }

    // A monitoring session of target every interval, recorded in the history, against the
    // configured internet service unless options name another (the monitor page and
    // `norvalin monitor`).
    MadeMonitorSession makeMonitorSession(MonitorTarget target, std::chrono::milliseconds interval,
                                          MonitorSessionOptions options);
    // The same as the monitor page gets it.
    MonitorSessions *monitorSessions();
    // Changes what each session is made from (tests give an engine and a delay of their own).
    void adjustMonitorSession(std::function<void(MonitorSessionSources &)> adjust) { m_adjustMonitor = std::move(adjust); }

    // A name used instead of the setting (a name given on the command line).
    void overrideDeviceName(std::optional<QString> name) { m_nameOverride = std::move(name); }
    // The name as it is now: read each time it is asked, so a renamed device shows on the
    // next test.
    QString deviceName() const;

private:
    std::unique_ptr<SettingsService> m_ownSettings;
    std::unique_ptr<HistoryStore> m_ownHistory;
    QPointer<SettingsService> m_settings;
    QPointer<HistoryStore> m_history;
    std::optional<QString> m_nameOverride;
    std::unique_ptr<ServerController> m_server;
    std::unique_ptr<NorvalinDiscovery> m_discovery;
    std::unique_ptr<ClientController> m_client;
    std::unique_ptr<InternetController> m_internet;
    std::function<void(ClientController::Collaborators &)> m_adjustClient;
    std::function<void(ServerController::Collaborators &)> m_adjustServer;
    std::function<void(InternetController::Collaborators &)> m_adjustInternet;
    std::function<void(DeviceScanSources &)> m_adjustDeviceScan;
    std::function<void(PingMonitor &)> m_adjustPing;
    std::function<void(MonitorSessionSources &)> m_adjustMonitor;
    std::unique_ptr<DevicesScreenSources> m_devicesSources;
    std::unique_ptr<PingMonitors> m_pingMonitors;
    std::unique_ptr<MonitorSessions> m_monitorSessions;
};

} // namespace norvalin
