#include "norvalin_app.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace norvalin {

namespace {
QPointer<NorvalinApp> s_instance;

// What the root hands QML belongs to the services, never to the engine.
template <typename T>
T *keptByServices(T *object)
{
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}
} // namespace

NorvalinApp::NorvalinApp(SettingsService *settings, HistoryStore *history, QObject *parent)
    : QObject(parent), m_ownServices(std::make_unique<AppServices>(settings, history)), m_services(m_ownServices.get())
{
    s_instance = this;
}

NorvalinApp::NorvalinApp(AppServices *services, QObject *parent) : QObject(parent), m_services(services)
{
    s_instance = this;
}

NorvalinApp::~NorvalinApp() = default;

NorvalinApp *NorvalinApp::instance() { return s_instance.data(); }

NorvalinApp *NorvalinApp::create(QQmlEngine *, QJSEngine *)
{
    NorvalinApp *app = s_instance.data();
    // The root belongs to whoever made it, never to the engine.
    if (app) QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    return app;
}

ServerController *NorvalinApp::serverController() { return keptByServices(m_services->serverController()); }
ClientController *NorvalinApp::clientController() { return keptByServices(m_services->clientController()); }
InternetController *NorvalinApp::internetController() { return keptByServices(m_services->internetController()); }
DevicesScreenSources *NorvalinApp::devicesSources() { return keptByServices(m_services->devicesScreenSources()); }
PingMonitors *NorvalinApp::pingMonitors() { return keptByServices(m_services->pingMonitors()); }
MonitorSessions *NorvalinApp::monitorSessions() { return keptByServices(m_services->monitorSessions()); }

} // namespace norvalin
