#pragma once
// The wrapper around the home page that follows the application's lifecycle and the
// server role's state, for a platform that would start or stop the role on them. It does
// nothing on this build: its predicate always says no and its notifier is silent.
#include "server/server_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace norvalin {

class LifecycleNotifier {
public:
    virtual ~LifecycleNotifier() = default;
    virtual void serverStateChanged(ServerController::State state) = 0;
    virtual void lifecycleChanged(Qt::ApplicationState state) = 0;
};

class NoopLifecycleNotifier final : public LifecycleNotifier {
public:
    void serverStateChanged(ServerController::State) override {}
    void lifecycleChanged(Qt::ApplicationState) override {}
};

class ServerLifecycleGate : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::ServerController *controller READ controller WRITE setController NOTIFY controllerChanged)

public:
    explicit ServerLifecycleGate(QQuickItem *parent = nullptr);
    ~ServerLifecycleGate() override;

    ServerController *controller() const { return m_controller; }
    void setController(ServerController *controller);

Q_SIGNALS:
    void controllerChanged();

private:
    void onControllerChanged();
    // Whether a change should start or stop the server role: never, on this build.
    static bool predicate() { return false; }

    std::unique_ptr<LifecycleNotifier> m_notifier = std::make_unique<NoopLifecycleNotifier>();
    QPointer<ServerController> m_controller;
    QMetaObject::Connection m_controllerConnection;
    ServerController::State m_lastState = ServerController::State::idle;
};

} // namespace norvalin
