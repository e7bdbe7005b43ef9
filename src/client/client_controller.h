#pragma once
// The client role: the servers that can be tested (found or typed in), the selected one,
// and the one LAN test that may be running, from the server's identity check through the
// measurement to the stored and posted result.
#include "client/lan_progress.h"
#include "client/norvalin_discovery.h"
#include "core/link_info.h"
#include "core/link_probe.h"
#include "measure/run_follower.h"
#include "protocol/measurement.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace norvalin {

class HistoryStore;
class HttpClient;
class SpeedTestRunner;

class ClientController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("shared by the application root")
public:
    // Where the client role stands; the pages read it through ClientScreenState.
    enum class Phase { Browsing, Testing, Result, Error };
    Q_ENUM(Phase)

    static constexpr std::chrono::milliseconds kInfoLimit{3000};
    // The whole result post, status and body together.
    static constexpr std::chrono::milliseconds kPostLimit{3000};

    // How one run ended, once everything it does has ended (the history write included).
    struct RunOutcome {
        // The run's last report, `done` or `error`; nothing when the identity check failed
        // or the run was cancelled, superseded or never started.
        std::optional<TestProgress> report;
        // The result row was written to the history.
        bool stored = false;
        // The sentence the error page shows; nothing after a finished or cancelled run.
        std::optional<QString> error;
        bool cancelled() const { return !report && !error; }
    };

    struct Collaborators {
        std::function<QString()> deviceNameSource;
        NorvalinDiscovery *discovery = nullptr; // required
        HistoryStore *history = nullptr;
        std::function<std::unique_ptr<SpeedTestRunner>(QString baseUrl)> runnerFactory;
        std::function<QCoro::Task<std::optional<QString>>()> networkIdentity;
        std::function<QCoro::Task<QStringList>()> lanCandidates;
        const LinkProbe *linkProbe = nullptr;
    };

    explicit ClientController(Collaborators collaborators, QObject *parent = nullptr);
    ~ClientController() override;

    QCoro::Task<void> startBrowsing();
    QCoro::Task<void> stopBrowsing();
    void select(const DiscoveredServer &server);
    QCoro::Task<bool> addManualServer(QString host, int port);
    // One test against the selected server; nothing happens without a selection or while a
    // test runs. Completes when the run is over and its history write has ended.
    QCoro::Task<RunOutcome> runTest();
    void cancelTest();
    void backToBrowsing();
    void dispose();

    // Discovery's servers and the manual ones, without duplicates.
    QList<DiscoveredServer> knownServers() const;
    const QList<DiscoveredServer> &manualServers() const { return m_manual; }
    const std::optional<DiscoveredServer> &selected() const { return m_selected; }
    Phase phase() const { return m_phase; }
    double download() const { return m_live.downloadMbps; }
    double upload() const { return m_live.uploadMbps; }
    double progress() const { return m_live.fraction; }
    // The phase of the latest report of the running test.
    TestPhase reportPhase() const { return m_live.phase.value_or(TestPhase::ping); }
    const std::optional<TestProgress> &finalReport() const { return m_finalReport; }
    // How the running or last test went so far (empty before the first report).
    const SpeedSeries &series() const { return m_live.series; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<ServerIdentity> &serverIdentity() const { return m_serverIdentity; }
    const LinkInfo &ownLink() const { return m_ownLink; }
    bool sameHost() const { return m_sameHost; }
    // History writes still under way.
    int pendingHistoryWrites() const { return m_pendingWrites; }

    // An info reply as the server's identity; nothing when the body is not a JSON object.
    static std::optional<ServerIdentity> parseIdentity(const QByteArray &body);

Q_SIGNALS:
    void changed();
    // Each report of the running test, as the engine gives it.
    void progressed(const norvalin::TestProgress &report);

private:
    void maybeAutoSelect();
    void onDiscoveryChanged();
    void resetToBrowsing();
    // Forgets everything of the last test and enters the given phase.
    void clearRun(Phase phase);
    // True when the row was written.
    QCoro::Task<bool> writeHistory(std::optional<ServerIdentity> identity, TestProgress report, bool sameHost,
                                   LinkInfo ownLink);
    QCoro::Task<void> postResult(DiscoveredServer server, TestProgress report, QString deviceName);
    void notify();

    Collaborators m_deps;
    std::unique_ptr<HttpClient> m_http;
    QList<DiscoveredServer> m_manual;
    std::optional<DiscoveredServer> m_selected;
    Phase m_phase = Phase::Browsing;
    RunFigures<TestProgress> m_live; // the latest report of the running test
    std::optional<TestProgress> m_finalReport;
    std::optional<QString> m_errorMessage;
    std::optional<ServerIdentity> m_serverIdentity;
    LinkInfo m_ownLink;
    bool m_sameHost = false;
    quint64 m_runToken = 0;
    std::shared_ptr<SpeedTestRunner> m_runner;
    bool m_disposed = false;
    int m_pendingWrites = 0;
};

} // namespace norvalin
