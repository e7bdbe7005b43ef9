#pragma once
// What the server page shows and does: start and stop through the shared controller,
// the address choice, who is testing and the recent results. Leaving the page (the
// object's end) stops the server role and lets the device sleep again.
#include "server/foreground_keeper.h"
#include "server/server_controller.h"
#include "server/server_result_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace norvalin {

// "412 / 388 Mbps".
QString serverResultRates(const TestResultRecord &record);
// "ping 3 ms".
QString serverResultPing(const TestResultRecord &record);
// The line under the ping of a result whose both ends were this device.
QString serverSameHostNote();
// The processor note of a received result, as this (the server's) side words it: its own
// processor first, then the client's.
QString serverProcessorNote(const TestResultRecord &record);
// The controller's message, or the general one when there is none.
QString serverErrorText(const std::optional<QString> &message);

class ServerScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::ServerController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY changed)
    Q_PROPERTY(QString noAddressText READ noAddressText NOTIFY changed)
    Q_PROPERTY(QStringList candidates READ candidates NOTIFY changed)
    Q_PROPERTY(QString lanIp READ lanIp NOTIFY changed)
    Q_PROPERTY(bool showAddressChoice READ showAddressChoice NOTIFY changed)
    Q_PROPERTY(QString busyOwner READ busyOwner NOTIFY changed)
    Q_PROPERTY(norvalin::ServerResultModel *results READ results CONSTANT)

public:
    enum class State { Idle, Starting, Running, Error };
    Q_ENUM(State)

    explicit ServerScreenState(QObject *parent = nullptr);
    ~ServerScreenState() override;

    ServerController *controller() const { return m_controller; }
    void setController(ServerController *controller);
    void setKeeper(std::shared_ptr<ForegroundKeeper> keeper) { m_keeper = std::move(keeper); }

    State state() const;
    QString errorText() const;
    QString serverUrl() const;
    QString noAddressText() const;
    QStringList candidates() const;
    QString lanIp() const;
    bool showAddressChoice() const;
    QString busyOwner() const;
    ServerResultModel *results() { return &m_results; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void selectAddress(const QString &address);

    QCoro::Task<void> startAndKeepAwake();
    QCoro::Task<void> stopAndRelease();

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    void onControllerChanged();

    QPointer<ServerController> m_controller;
    QMetaObject::Connection m_connection;
    std::shared_ptr<ForegroundKeeper> m_keeper;
    ServerResultModel m_results;
};

} // namespace norvalin
