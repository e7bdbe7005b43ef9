#pragma once
// The wrapper around the home page that follows the application's lifecycle and the
// server role's state. On the desktop the predicate always says no and the notifier does
// nothing, so lifecycle changes never start or stop the server role; the gate is where a
// platform that needs it would act.
#include "server/server_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <functional>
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
    void setPredicate(std::function<bool()> predicate) { m_predicate = std::move(predicate); }

    ServerController::State lastState() const { return m_lastState; }
    int predicateAsked() const { return m_asked; }

Q_SIGNALS:
    void controllerChanged();

private:
    void onControllerChanged();
    void ask();

    std::unique_ptr<LifecycleNotifier> m_notifier = std::make_unique<NoopLifecycleNotifier>();
    QPointer<ServerController> m_controller;
    QMetaObject::Connection m_controllerConnection;
    std::function<bool()> m_predicate = [] { return false; };
    ServerController::State m_lastState = ServerController::State::idle;
    int m_asked = 0;
};

} // namespace norvalin
