#pragma once
// The root of the user interface: the objects every page shares for the life of the
// application. The entry point makes the settings and the history store and hands them
// over; the controllers are made at their first lookup and disposed of with the root.
#include "client/client_controller.h"
#include "core/settings_service.h"
#include "server/server_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace norvalin {

class HistoryStore;

class NorvalinApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(norvalin::SettingsService *settings READ settings CONSTANT)
    Q_PROPERTY(norvalin::ServerController *serverController READ serverController CONSTANT)
    Q_PROPERTY(norvalin::ClientController *clientController READ clientController CONSTANT)

public:
    // Neither object is owned; both must outlive the root.
    NorvalinApp(SettingsService *settings, HistoryStore *history, QObject *parent = nullptr);
    // Closes the history store and disposes of the controllers made so far.
    ~NorvalinApp() override;

    // The root that QML sees; set by constructing one (the newest wins).
    static NorvalinApp *instance();
    static NorvalinApp *create(QQmlEngine *, QJSEngine *);

    SettingsService *settings() const { return m_settings; }
    HistoryStore *history() const { return m_history; }
    ServerController *serverController();
    ClientController *clientController();

    // Changes what the client controller is made from, before its first lookup (tests use
    // it for a shorter measurement).
    void adjustClient(std::function<void(ClientController::Collaborators &)> adjust) { m_adjustClient = std::move(adjust); }
    // The same for the server controller (tests use it for ports and announcements of their own).
    void adjustServer(std::function<void(ServerController::Collaborators &)> adjust) { m_adjustServer = std::move(adjust); }

private:
    std::function<QString()> deviceNameSource() const;

    SettingsService *m_settings;
    HistoryStore *m_history;
    std::unique_ptr<ServerController> m_server;
    std::unique_ptr<NorvalinDiscovery> m_discovery;
    std::unique_ptr<ClientController> m_client;
    std::function<void(ClientController::Collaborators &)> m_adjustClient;
    std::function<void(ServerController::Collaborators &)> m_adjustServer;
};

} // namespace norvalin
