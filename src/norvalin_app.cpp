#include "norvalin_app.h"

#include "core/settings_service.h"
#include "history/history_store.h"
#include "server/server_controller.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace norvalin {

namespace {
QPointer<NorvalinApp> s_instance;
}

NorvalinApp::NorvalinApp(SettingsService *settings, HistoryStore *history, QObject *parent)
    : QObject(parent), m_settings(settings), m_history(history)
{
    s_instance = this;
}

NorvalinApp::~NorvalinApp()
{
    if (m_client) m_client->dispose();
    if (m_server) m_server->dispose();
    if (m_history) m_history->close();
}

NorvalinApp *NorvalinApp::instance() { return s_instance.data(); }

NorvalinApp *NorvalinApp::create(QQmlEngine *, QJSEngine *)
{
    NorvalinApp *app = s_instance.data();
    // The root belongs to whoever made it, never to the engine.
    if (app) QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    return app;
}

ServerController *NorvalinApp::serverController()
{
    if (!m_server) {
        ServerController::Collaborators deps;
        deps.deviceNameSource = deviceNameSource();
        deps.history = m_history;
        if (m_adjustServer) m_adjustServer(deps);
        m_server = std::make_unique<ServerController>(std::move(deps));
        QJSEngine::setObjectOwnership(m_server.get(), QJSEngine::CppOwnership);
    }
    return m_server.get();
}

ClientController *NorvalinApp::clientController()
{
    if (!m_client) {
        m_discovery = std::make_unique<NorvalinDiscovery>();
        ClientController::Collaborators deps;
        deps.deviceNameSource = deviceNameSource();
        deps.discovery = m_discovery.get();
        deps.history = m_history;
        if (m_adjustClient) m_adjustClient(deps);
        m_client = std::make_unique<ClientController>(std::move(deps));
        QJSEngine::setObjectOwnership(m_client.get(), QJSEngine::CppOwnership);
    }
    return m_client.get();
}

// Reads the setting each time it is asked, so a renamed device shows on the next test.
std::function<QString()> NorvalinApp::deviceNameSource() const
{
    QPointer<SettingsService> settings = m_settings;
    return [settings] { return settings ? settings->deviceName() : defaultDeviceName(); };
}

} // namespace norvalin
