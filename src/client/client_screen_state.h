#pragma once
// The client role as the discovery, live test and result pages see it: the shared
// controller's state in QML's terms and its operations as calls that return at once.
#include "client/client_controller.h"
#include "core/link_chip.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

class ClientScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::ClientController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(double download READ download NOTIFY changed)
    Q_PROPERTY(double upload READ upload NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString failedPhase READ failedPhase NOTIFY changed)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)
    Q_PROPERTY(QVariantMap report READ report NOTIFY changed)
    Q_PROPERTY(bool sameHost READ sameHost NOTIFY changed)
    Q_PROPERTY(bool hasServer READ hasServer NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    Q_PROPERTY(QString serverNetworkType READ serverNetworkType NOTIFY changed)
    Q_PROPERTY(norvalin::LinkView ownLink READ ownLink NOTIFY changed)
    Q_PROPERTY(norvalin::LinkView serverLink READ serverLink NOTIFY changed)
    Q_PROPERTY(QVariantList servers READ servers NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)

public:
    explicit ClientScreenState(QObject *parent = nullptr);
    ~ClientScreenState() override;

    ClientController *controller() const { return m_controller; }
    void setController(ClientController *controller);

    // "browsing", "testing", "result" or "error".
    QString phase() const;
    double download() const;
    double upload() const;
    double progress() const;
    QString errorMessage() const;
    // The phase a failed measurement stopped in; empty when it failed before measuring.
    QString failedPhase() const;
    bool hasReport() const;
    // download, upload, ping, jitter of the final report.
    QVariantMap report() const;
    bool sameHost() const;
    bool hasServer() const;
    QString serverName() const;
    QString serverNetworkType() const;
    LinkView ownLink() const;
    LinkView serverLink() const;
    // The known servers in the order the list shows them, each with name, model, host, port,
    // title, subtitle and selected.
    QVariantList servers() const;
    bool hasSelection() const;

    // Failures of these two are of no interest to the page.
    Q_INVOKABLE void startBrowsing();
    Q_INVOKABLE void stopBrowsing();
    Q_INVOKABLE void select(const QString &host, int port);
    // Answers with manualServerChecked once the address has been checked.
    Q_INVOKABLE void addManualServer(const QString &host, int port);
    Q_INVOKABLE void runTest();
    Q_INVOKABLE void cancelTest();
    Q_INVOKABLE void backToBrowsing();

Q_SIGNALS:
    void controllerChanged();
    void changed();
    void manualServerChecked(const QString &host, int port, bool reachable);

private:
    QCoro::Task<void> browse(bool start);
    QCoro::Task<void> checkManualServer(const QString &hostArg, int port);

    QPointer<ClientController> m_controller;
    QMetaObject::Connection m_connection;
};

} // namespace norvalin
