#pragma once
// The internet test as the screens and the command see it: starts a run only with the
// user's agreement, mirrors the engine's records, and finishes a result: this device's
// connection, the service's location, the comparison with the LAN and the history row.
#include "core/link_info.h"
#include "core/link_probe.h"
#include "internet/bottleneck.h"
#include "internet/cloudflare_trace.h"
#include "internet/internet_consent.h"
#include "internet/internet_progress.h"
#include "internet/internet_service.h"
#include "measure/run_follower.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

class HistoryStore;
class InternetSpeedTestRunner;
class InternetTestConsent;
struct RunState;
class SettingsService;

// Makes a runner for one run; the service comes from the settings unless the maker knows
// better. Throws (an Error whose message is shown) when the service cannot be used.
using InternetTestEngine = std::function<std::unique_ptr<InternetSpeedTestRunner>(const InternetTestConsent &)>;

class InternetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("shared by the application root")
public:
    enum class UiPhase { idle, running, result, error };
    Q_ENUM(UiPhase)

    struct Collaborators {
        SettingsService *settings = nullptr; // required
        HistoryStore *history = nullptr;     // required
        // Where to measure; default: the service of the settings, asked at each run.
        std::function<InternetServiceCheck()> service;
        InternetTestEngine engine;           // default: a runner against service()
        std::function<QCoro::Task<QString>()> networkType;
        std::function<QCoro::Task<std::optional<QString>>()> networkIdentity;
        const LinkProbe *linkProbe = nullptr;
        // The trace of service(); never fails.
        std::function<QCoro::Task<std::optional<CloudflareTrace>>()> trace;
        std::function<QDateTime()> now;
    };

    static inline const QString &kNoConsentText = norvalin::kNoConsentText;

    explicit InternetController(Collaborators collaborators, QObject *parent = nullptr);
    ~InternetController() override;

    // Starts a test, or reports why it cannot. Returns once the run's records have ended;
    // the finishing of a result goes on (see finalizing()).
    QCoro::Task<void> run();
    void cancel();
    void reset();
    void dispose();

    UiPhase uiPhase() const { return m_uiPhase; }
    double downloadMbps() const { return m_live.downloadMbps; }
    double uploadMbps() const { return m_live.uploadMbps; }
    double pingMs() const { return m_live.pingMs; }
    std::optional<double> jitterMs() const { return m_live.jitterMs; }
    double fraction() const { return m_live.fraction; }
    std::optional<InternetPhase> phase() const { return m_live.phase; }
    const std::optional<InternetTestResult> &result() const { return m_result; }
    // How the running or last test went so far.
    const SpeedSeries &series() const { return m_live.series; }
    // The text of the failure: the engine's own (as the command line prints it) or a sentence.
    const std::optional<QString> &error() const { return m_error; }
    // The engine's failure itself, to word it for the page; null when error is already a sentence.
    const std::exception_ptr &failure() const { return m_failure; }
    std::optional<InternetPhase> failedPhase() const { return m_failedPhase; }
    const std::optional<CloudflareTrace> &trace() const { return m_trace; }
    const std::optional<BottleneckAssessment> &assessment() const { return m_assessment; }
    bool finalizing() const { return m_finalizing; }
    // The current result's history row was written (its finishing got that far and the
    // write succeeded).
    bool stored() const { return m_stored; }
    const QString &networkType() const { return m_networkType; }
    const std::optional<QString> &networkId() const { return m_networkId; }
    const LinkInfo &link() const { return m_link; }
    // Finishings of results not yet ended, overtaken ones included.
    int pendingFinishes() const { return m_pendingFinishes; }
    // Workers and sampling loops of ended or stopped runs that are still closing.
    bool hasActiveWork() const;

Q_SIGNALS:
    void changed();
    // Each record of the running test, as the engine gives it.
    void progressed(const norvalin::InternetTestProgress &record);
    // A finishing ended (stored or not); pendingFinishes() went down by one.
    void finishEnded();

private:
    QCoro::Task<void> finalize(quint64 generation, InternetTestResult result);
    void cancelCurrent();
    void clearObservable();
    void notify();

    Collaborators m_deps;
    UiPhase m_uiPhase = UiPhase::idle;
    RunFigures<InternetTestProgress> m_live; // the latest record of the running test
    std::optional<InternetTestResult> m_result;
    std::optional<QString> m_error;
    std::exception_ptr m_failure;
    std::optional<InternetPhase> m_failedPhase;
    std::optional<CloudflareTrace> m_trace;
    std::optional<BottleneckAssessment> m_assessment;
    bool m_finalizing = false;
    bool m_stored = false;
    QString m_networkType = QStringLiteral("unknown");
    std::optional<QString> m_networkId;
    LinkInfo m_link;
    std::shared_ptr<InternetSpeedTestRunner> m_runner;
    std::vector<std::weak_ptr<const RunState>> m_runs; // of every runner made, while alive
    quint64 m_generation = 0;
    bool m_disposed = false;
    int m_pendingFinishes = 0;
};

} // namespace norvalin
