#include "server/server_lifecycle_gate.h"

#include <QGuiApplication>

namespace norvalin {

ServerLifecycleGate::ServerLifecycleGate(QQuickItem *parent) : QQuickItem(parent)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        m_notifier->lifecycleChanged(state);
        (void)predicate();
    });
}

ServerLifecycleGate::~ServerLifecycleGate()
{
    disconnect(m_controllerConnection);
}

void ServerLifecycleGate::setController(ServerController *controller)
{
    if (controller == m_controller) return;
    disconnect(m_controllerConnection);
    m_controller = controller;
    if (m_controller) {
        m_lastState = m_controller->state();
        m_controllerConnection =
            connect(m_controller, &ServerController::changed, this, &ServerLifecycleGate::onControllerChanged);
    }
    Q_EMIT controllerChanged();
}

void ServerLifecycleGate::onControllerChanged()
{
    if (!m_controller) return;
    m_lastState = m_controller->state();
    m_notifier->serverStateChanged(m_lastState);
    (void)predicate();
}

} // namespace norvalin
