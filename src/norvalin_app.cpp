#include "norvalin_app.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace norvalin {

namespace {
QPointer<NorvalinApp> s_instance;
}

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

// The controllers belong to the services, never to the engine.
ServerController *NorvalinApp::serverController()
{
    ServerController *controller = m_services->serverController();
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

ClientController *NorvalinApp::clientController()
{
    ClientController *controller = m_services->clientController();
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

InternetController *NorvalinApp::internetController()
{
    InternetController *controller = m_services->internetController();
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

} // namespace norvalin
