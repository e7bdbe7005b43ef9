#pragma once
// The client role as the discovery, live test and result pages see it: the shared
// controller's state in QML's terms, the pages' wording, and its operations as calls that
// return at once.
#include "client/client_controller.h"
#include "client/server_list_model.h"
#include "measure/speed_phase.h"
#include "core/link_chip.h"
#include "core/speed_plot.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

class ClientScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::ClientController *controller READ controller WRITE setController NOTIFY controllerChanged)
    // One of ClientController's phases (QML: ClientController.Testing, ...).
    Q_PROPERTY(norvalin::ClientController::Phase phase READ phase NOTIFY changed)
    // The live test.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString phaseLabel READ phaseLabel NOTIFY changed)
    Q_PROPERTY(double figure READ figure NOTIFY changed)
    Q_PROPERTY(bool measuringRate READ measuringRate NOTIFY changed)
    Q_PROPERTY(QString figureText READ figureText NOTIFY changed)
    Q_PROPERTY(QString failedDuring READ failedDuring NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // How the test went so far, and at its end.
    Q_PROPERTY(norvalin::SpeedSeriesView series READ series NOTIFY changed)
    // The result.
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)
    Q_PROPERTY(double resultDownload READ resultDownload NOTIFY changed)
    Q_PROPERTY(double resultUpload READ resultUpload NOTIFY changed)
    Q_PROPERTY(double resultPing READ resultPing NOTIFY changed)
    Q_PROPERTY(double resultJitter READ resultJitter NOTIFY changed)
    Q_PROPERTY(QString verdict READ verdict NOTIFY changed)
    Q_PROPERTY(bool sameHost READ sameHost NOTIFY changed)
    Q_PROPERTY(QString sameHostNote READ sameHostNote CONSTANT)
    // Empty unless a processor at either end may have set the figures.
    Q_PROPERTY(QString processorNote READ processorNote NOTIFY changed)
    // The LAN's latency under load (see result_copy.h); empty when not measured.
    Q_PROPERTY(QString latencyLine READ latencyLine NOTIFY changed)
    Q_PROPERTY(QString bloatLine READ bloatLine NOTIFY changed)
    Q_PROPERTY(QString gradeLetter READ gradeLetter NOTIFY changed)
    Q_PROPERTY(QString responsivenessLine READ responsivenessLine NOTIFY changed)
    Q_PROPERTY(bool hasServer READ hasServer NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    Q_PROPERTY(QString peerLine READ peerLine NOTIFY changed)
    Q_PROPERTY(norvalin::LinkView ownLink READ ownLink NOTIFY changed)
    Q_PROPERTY(norvalin::LinkView serverLink READ serverLink NOTIFY changed)
    // The server list.
    Q_PROPERTY(norvalin::ServerListModel *servers READ servers CONSTANT)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)

public:
    using Phase = ClientController::Phase;

    explicit ClientScreenState(QObject *parent = nullptr);
    ~ClientScreenState() override;

    ClientController *controller() const { return m_controller; }
    void setController(ClientController *controller);

    Phase phase() const;
    // The progress limited to 0..1, for the bar.
    double progress() const;
    // The word of the phase the latest report stands in.
    QString phaseLabel() const;
    // The figure of the running phase, in Mbps, and as the page writes it.
    double figure() const;
    bool measuringRate() const { return measuresRate(livePhase()); }
    QString figureText() const;
    // "Failed during: {phase}", or nothing when the test failed before measuring.
    QString failedDuring() const;
    QString errorText() const;
    bool hasReport() const;
    double resultDownload() const;
    double resultUpload() const;
    double resultPing() const;
    double resultJitter() const;
    QString verdict() const;
    bool sameHost() const;
    QString sameHostNote() const;
    QString processorNote() const;
    SpeedSeriesView series() const;
    QString latencyLine() const;
    QString bloatLine() const;
    QString gradeLetter() const;
    QString responsivenessLine() const;
    bool hasServer() const;
    QString serverName() const;
    QString peerLine() const;
    LinkView ownLink() const;
    LinkView serverLink() const;
    ServerListModel *servers() { return &m_servers; }
    bool hasSelection() const;

    // A figure of a result tile: one decimal and the unit.
    Q_INVOKABLE QString tileText(double value, const QString &unit) const;

    // Failures of these two are of no interest to the page.
    Q_INVOKABLE void startBrowsing();
    Q_INVOKABLE void stopBrowsing();
    // Selects the server of that row of `servers`.
    Q_INVOKABLE void select(int row);
    // Why the typed texts cannot be used, or nothing when they can.
    Q_INVOKABLE QString manualAddressError(const QString &hostText, const QString &portText) const;
    // Checks the typed address and answers with manualAddressChecked under the number
    // returned; 0 (and no answer) when the texts cannot be used.
    Q_INVOKABLE int addManualAddress(const QString &hostText, const QString &portText);
    Q_INVOKABLE void runTest();
    Q_INVOKABLE void cancelTest();
    Q_INVOKABLE void backToBrowsing();

Q_SIGNALS:
    void controllerChanged();
    void changed();
    // failure: the sentence for an address that did not answer; empty when it did.
    void manualAddressChecked(int check, bool reachable, const QString &failure);

private:
    void onControllerChanged();
    // The phase of the running test's latest report (ping before the first).
    TestPhase livePhase() const;
    QCoro::Task<void> browse(bool start);
    QCoro::Task<void> checkManualServer(int check, QString hostArg, int port);

    QPointer<ClientController> m_controller;
    QMetaObject::Connection m_connection;
    ServerListModel m_servers;
    int m_lastCheck = 0;
};

} // namespace norvalin
