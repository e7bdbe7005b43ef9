#pragma once
// The server role: gathers what the server says about itself, runs the HTTP server with
// fresh protocol handlers, announces it over mDNS, reports who is testing, keeps the
// recent results and stores every one in the history.
#include "core/link_info.h"
#include "core/link_probe.h"
#include "core/serial_queue.h"
#include "history/history_store.h"
#include "protocol/measurement.h"
#include "server/norvalin_advertiser.h"
#include "server/norvalin_server.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace norvalin {

class ServerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("shared by the application root")
    Q_PROPERTY(int state READ stateValue NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY changed)
    Q_PROPERTY(QString serverUrlText READ serverUrlText NOTIFY changed)
    Q_PROPERTY(QString busyOwnerText READ busyOwnerText NOTIFY changed)

public:
    enum class State { idle, starting, running, error };
    Q_ENUM(State)

    static constexpr int kMaxResults = 50;

    struct Collaborators {
        std::function<QString()> deviceNameSource;
        HistoryStore *history = nullptr;
        std::function<std::unique_ptr<NorvalinServer>(ProtocolHandlers)> serverFactory;
        std::unique_ptr<NorvalinAdvertiser> advertiser;
        std::function<QCoro::Task<QStringList>()> addressLookup;
        std::function<QCoro::Task<QString>()> networkTypeLookup;
        const LinkProbe *linkProbe = nullptr;
        std::chrono::milliseconds busyPollInterval{1000};
    };

    // Missing collaborators get the application's defaults (Avahi, the platform's
    // interfaces, network type and link probe).
    explicit ServerController(Collaborators collaborators, QObject *parent = nullptr);
    ~ServerController() override;

    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    void selectLanIp(const QString &address);
    void dispose();

    State state() const { return m_state; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    std::optional<int> port() const { return m_port; }
    const std::optional<QString> &lanIp() const { return m_lanIp; }
    const std::optional<QString> &preferredLanIp() const { return m_preferredLanIp; }
    QStringList lanCandidates() const { return m_candidates; }
    const QStringList &ownAddresses() const { return m_ownAddresses; }
    const QList<TestResultRecord> &results() const { return m_results; }
    const QString &networkType() const { return m_networkType; }
    const LinkInfo &serverLink() const { return m_serverLink; }
    const std::optional<QString> &networkIdentity() const { return m_networkIdentity; }
    const QString &announcedName() const { return m_name; }
    std::optional<QString> serverUrl() const;
    std::optional<QString> busyOwnerIp() const;
    NorvalinServer *server() const { return m_server.get(); }
    bool isSameHostResult(const TestResultRecord &record) const { return isSameHost(record.peerAddress); }

    int stateValue() const { return int(m_state); }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    QString serverUrlText() const { return serverUrl().value_or(QString()); }
    QString busyOwnerText() const { return m_busyOwner.value_or(QString()); }

Q_SIGNALS:
    void changed();
    // Every accepted result while running, after it joined `results`.
    void resultReceived(const norvalin::TestResultRecord &record);

private:
    QCoro::Task<void> doStart();
    QCoro::Task<void> doStop();
    bool isSameHost(const std::optional<QString> &address) const;
    void onResult(const TestResultRecord &record);
    static QCoro::Task<void> writeHistory(QPointer<HistoryStore> history, TestResultRecord record, QString networkType,
                                          std::optional<QString> networkIdentity, LanResultExtras extras);
    void startBusyPolling();
    void stopBusyPolling();
    void pollBusy();
    void notify();

    Collaborators m_deps;
    State m_state = State::idle;
    std::optional<QString> m_errorMessage;
    std::optional<int> m_port;
    std::optional<QString> m_lanIp;
    std::optional<QString> m_preferredLanIp;
    QStringList m_candidates;
    QStringList m_ownAddresses;
    QList<TestResultRecord> m_results;
    QString m_networkType = QStringLiteral("unknown");
    LinkInfo m_serverLink;
    std::optional<QString> m_networkIdentity;
    QString m_name;
    // Shared with a start or stop in progress, so that it can still close them when the
    // controller goes away while it waits.
    std::shared_ptr<NorvalinAdvertiser> m_advertiser;
    std::shared_ptr<NorvalinServer> m_server;
    std::optional<QString> m_busyOwner;
    QTimer m_busyTimer;
    bool m_disposed = false;
    SerialQueue m_tail;
};

} // namespace norvalin
