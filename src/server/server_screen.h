#pragma once
// What the server page shows and does: start and stop through the shared controller,
// the address choice, who is testing and the recent results. Leaving the page (the
// object's end) stops the server role and lets the device sleep again.
#include "server/foreground_keeper.h"
#include "server/server_controller.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace norvalin {

// "412 / 388 Mbps".
QString serverResultRates(const TestResultRecord &record);
// "ping 3 ms", with the same-device note on two more lines when both ends were this device.
QString serverResultSubtitle(const TestResultRecord &record, bool sameHost);
// The controller's message, or the general one when there is none.
QString serverErrorText(const std::optional<QString> &message);

class ServerScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::ServerController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(int state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY changed)
    Q_PROPERTY(QString noAddressText READ noAddressText NOTIFY changed)
    Q_PROPERTY(QStringList candidates READ candidates NOTIFY changed)
    Q_PROPERTY(QString lanIp READ lanIp NOTIFY changed)
    Q_PROPERTY(bool showAddressChoice READ showAddressChoice NOTIFY changed)
    Q_PROPERTY(QString busyOwner READ busyOwner NOTIFY changed)
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)

public:
    explicit ServerScreenState(QObject *parent = nullptr);
    ~ServerScreenState() override;

    ServerController *controller() const { return m_controller; }
    void setController(ServerController *controller);
    void setKeeper(std::shared_ptr<ForegroundKeeper> keeper) { m_keeper = std::move(keeper); }

    int state() const;
    QString errorText() const;
    QString serverUrl() const;
    QString noAddressText() const;
    QStringList candidates() const;
    QString lanIp() const;
    bool showAddressChoice() const;
    QString busyOwner() const;
    // One map per result, newest first: title, rates, subtitle, sameHost.
    QVariantList results() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void selectAddress(const QString &address);

    QCoro::Task<void> startAndKeepAwake();
    QCoro::Task<void> stopAndRelease();

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    QPointer<ServerController> m_controller;
    QMetaObject::Connection m_connection;
    std::shared_ptr<ForegroundKeeper> m_keeper;
};

} // namespace norvalin
