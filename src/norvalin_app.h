#pragma once
// The root of the user interface: the objects every page shares for the life of the
// application, as QML sees them. They come from the application's services (see
// services/app_services.h); the controllers are made at their first lookup.
#include "client/client_controller.h"
#include "core/settings_service.h"
#include "history/history_store.h"
#include "server/server_controller.h"
#include "services/app_services.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace norvalin {

class NorvalinApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(norvalin::SettingsService *settings READ settings CONSTANT)
    Q_PROPERTY(norvalin::HistoryStore *history READ history CONSTANT)
    Q_PROPERTY(norvalin::ServerController *serverController READ serverController CONSTANT)
    Q_PROPERTY(norvalin::ClientController *clientController READ clientController CONSTANT)
    Q_PROPERTY(norvalin::InternetController *internetController READ internetController CONSTANT)
    Q_PROPERTY(norvalin::DevicesScreenSources *devicesSources READ devicesSources CONSTANT)
    Q_PROPERTY(norvalin::PingMonitors *pingMonitors READ pingMonitors CONSTANT)
    Q_PROPERTY(norvalin::MonitorSessions *monitorSessions READ monitorSessions CONSTANT)

public:
    // Over services of its own that borrow both objects; both must outlive the root. The
    // root's end closes the history store and disposes of the controllers made so far.
    NorvalinApp(SettingsService *settings, HistoryStore *history, QObject *parent = nullptr);
    // Over borrowed services, which must outlive the root and dispose of what they made.
    explicit NorvalinApp(AppServices *services, QObject *parent = nullptr);
    ~NorvalinApp() override;

    // The root that QML sees; set by constructing one (the newest wins).
    static NorvalinApp *instance();
    static NorvalinApp *create(QQmlEngine *, QJSEngine *);

    AppServices *services() const { return m_services; }
    SettingsService *settings() const { return m_services->settings(); }
    HistoryStore *history() const { return m_services->history(); }
    ServerController *serverController();
    ClientController *clientController();
    InternetController *internetController();
    // What the devices page scans with, the ping page's monitors and the monitor page's
    // sessions (see AppServices).
    DevicesScreenSources *devicesSources();
    PingMonitors *pingMonitors();
    MonitorSessions *monitorSessions();

    // Changes what the client controller is made from, before its first lookup (tests use
    // it for a shorter measurement).
    void adjustClient(std::function<void(ClientController::Collaborators &)> adjust) { m_services->adjustClient(std::move(adjust)); }
    // The same for the server controller (tests use it for ports and announcements of their own).
    void adjustServer(std::function<void(ServerController::Collaborators &)> adjust) { m_services->adjustServer(std::move(adjust)); }
    void adjustInternet(std::function<void(InternetController::Collaborators &)> adjust) { m_services->adjustInternet(std::move(adjust)); }

private:
    std::unique_ptr<AppServices> m_ownServices;
    AppServices *m_services;
};

} // namespace norvalin
