#pragma once
// The root of the user interface: the objects every page shares for the life of the
// application. The entry point makes the settings and the history store and hands them
// over; the controllers are made at their first lookup and disposed of with the root.
#include "core/settings_service.h"
#include "server/server_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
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

private:
    SettingsService *m_settings;
    HistoryStore *m_history;
    std::unique_ptr<ServerController> m_server;
};

} // namespace norvalin
