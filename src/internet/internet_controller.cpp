#include "internet/internet_controller.h"

#include "core/detached.h"
#include "core/errors.h"
#include "core/friendly_errors.h"
#include "core/logging.h"
#include "core/settings_service.h"
#include "history/history_store.h"
#include "internet/internet_consent.h"
#include "internet/internet_recording.h"
#include "internet/internet_runner.h"
#include "measure/run_follower.h"
#include "platform/http_client.h"
#include "platform/network_facts.h"

#include <QPointer>
#include <algorithm>

namespace norvalin {

namespace {

InternetService serviceOrThrow(const InternetServiceCheck &check)
{
    if (!check.service) {
        throw Error::generic(check.error);
    }
    return *check.service;
}

QCoro::Task<std::optional<CloudflareTrace>> traceOf(InternetServiceCheck check)
{
    if (!check.service) {
        co_return std::nullopt;
    }
    HttpClient client(check.service->clientOptions());
    std::optional<CloudflareTrace> trace = co_await fetchCloudflareTrace(&client, check.service->baseUrl);
    client.close();
    co_return trace;
}

// Keeps the count of finishings right on every way out of one.
struct FinishScope {
    QPointer<InternetController> owner;
    int *count;
    ~FinishScope()
    {
        if (owner) {
            --*count;
            Q_EMIT owner->finishEnded();
        }
    }
};

} // namespace

InternetController::InternetController(Collaborators collaborators, QObject *parent)
    : QObject(parent), m_deps(std::move(collaborators))
{
    Q_ASSERT(m_deps.settings && m_deps.history);
    if (!m_deps.service) {
        QPointer<SettingsService> settings(m_deps.settings);
        m_deps.service = [settings] { return resolveInternetService(settings); };
    }
    if (!m_deps.engine) {
        auto service = m_deps.service;
        m_deps.engine = [service](const InternetTestConsent &consent) {
            InternetRunnerSettings runnerSettings;
            runnerSettings.service = serviceOrThrow(service());
            return std::make_unique<InternetSpeedTestRunner>(consent, runnerSettings);
        };
    }
    if (!m_deps.networkType) m_deps.networkType = [] { return currentNetworkType(); };
    if (!m_deps.networkIdentity) m_deps.networkIdentity = &currentNetworkIdentity;
    if (!m_deps.linkProbe) m_deps.linkProbe = &MethodChannelLinkProbe::instance();
    if (!m_deps.trace) {
        auto service = m_deps.service;
        m_deps.trace = [service] { return traceOf(service()); };
    }
    if (!m_deps.now) m_deps.now = [] { return QDateTime::currentDateTime(); };
}

InternetController::~InternetController() { dispose(); }

void InternetController::notify()
{
    if (!m_disposed) {
        Q_EMIT changed();
    }
}

void InternetController::cancelCurrent()
{
    if (m_runner) {
        m_runner->cancel();
        m_runner.reset();
    }
}

void InternetController::clearObservable()
{
    m_uiPhase = UiPhase::idle;
    m_live = {};
    m_result.reset();
    m_error.reset();
    m_failure = nullptr;
    m_failedPhase.reset();
    m_trace.reset();
    m_assessment.reset();
    m_finalizing = false;
    m_stored = false;
    m_link = LinkInfo::unknownLink();
}

QCoro::Task<void> InternetController::run()
{
    if (m_uiPhase == UiPhase::running || m_disposed) {
        co_return;
    }
    const InternetTestConsent *token = InternetTestConsent::granted(*m_deps.settings);
    if (!token) {
        ++m_generation;
        cancelCurrent();
        m_uiPhase = UiPhase::error;
        m_error = kNoConsentText;
        m_failure = nullptr;
        m_failedPhase.reset();
        m_result.reset();
        notify();
        co_return;
    }
    const quint64 generation = ++m_generation;
    cancelCurrent();
    clearObservable();
    m_uiPhase = UiPhase::running;
    m_live.phase = InternetPhase::ping;
    notify();

    std::shared_ptr<InternetSpeedTestRunner> runner;
    try {
        runner = m_deps.engine(*token);
    } catch (const Error &e) {
        m_uiPhase = UiPhase::error;
        m_error = e.message();
        notify();
        co_return;
    }
    m_runner = runner;
    std::erase_if(m_runs, [](const auto &run) { return run.expired(); });
    m_runs.push_back(runner->activity());
    QPointer<InternetController> self(this);
    std::optional<QString> failure;
    try {
        auto owned = [self, this, generation] { return self && m_generation == generation; };
        auto onRecord = [&](InternetTestProgress record) -> QCoro::Task<bool> {
            m_live.take(record);
            if (record.phase == InternetPhase::done && record.result) {
                m_result = record.result;
                m_uiPhase = UiPhase::result;
                m_finalizing = true;
                ++m_pendingFinishes;
                // Goes on by itself; it checks the generation at each step.
                startDetached(finalize(generation, *record.result), QStringLiteral("InternetController: finishing the run"));
            } else if (record.phase == InternetPhase::error) {
                m_uiPhase = UiPhase::error;
                m_error = record.error;
                m_failure = record.failure;
                m_failedPhase = record.failedPhase;
            }
            Q_EMIT progressed(record);
            notify();
            co_return true;
        };
        co_await followRun<InternetTestProgress>(runner->run(), owned, onRecord);
    } catch (...) {
        failure = friendlyErrorMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure && m_generation == generation) {
        m_uiPhase = UiPhase::error;
        m_error = failure;
        m_failure = nullptr;
        notify();
    }
    if (m_generation == generation && m_runner == runner) {
        m_runner.reset();
    }
}

QCoro::Task<void> InternetController::finalize(quint64 generation, InternetTestResult result)
{
    QPointer<InternetController> self(this);
    FinishScope scope{self, &m_pendingFinishes};
    QString networkType = QStringLiteral("unknown");
    std::optional<QString> networkId;
    LinkInfo link = LinkInfo::unknownLink();
    try {
        networkType = co_await m_deps.networkType();
    } catch (...) {
        networkType = QStringLiteral("unknown");
    }
    if (!self) co_return;
    try {
        networkId = co_await m_deps.networkIdentity();
    } catch (...) {
        networkId.reset();
    }
    if (!self) co_return;
    try {
        link = co_await m_deps.linkProbe->current();
    } catch (...) {
        link = LinkInfo::unknownLink();
    }
    if (!self) co_return;
    m_networkType = networkType;
    m_networkId = networkId;
    if (m_generation != generation) {
        co_return;
    }
    m_link = link;

    std::optional<CloudflareTrace> trace;
    try {
        trace = co_await m_deps.trace();
    } catch (...) {
        trace.reset();
    }
    if (!self || m_generation != generation) {
        co_return;
    }
    m_trace = trace;
    notify();

    BottleneckAssessment assessment;
    assessment.internetMbps = result.downloadMbps;
    try {
        const QList<HistoryEntry> entries = co_await m_deps.history->allEntries();
        if (!self) co_return;
        assessment = assessBottleneck(entries, networkId, networkType, m_deps.now(), result.downloadMbps);
    } catch (...) {
        qCWarning(lcInternet).noquote() << QStringLiteral("InternetController: bottleneck comparison failed: %1")
                                               .arg(describeException(std::current_exception()));
    }
    if (!self) co_return;

    bool stored = false;
    try {
        const InternetRunContext context{RecordedNetwork{networkType, networkId}, link};
        co_await recordInternetRun(*m_deps.history, result, context);
        stored = true;
    } catch (...) {
        qCWarning(lcInternet).noquote() << QStringLiteral("InternetController: internet history write failed: %1")
                                               .arg(describeException(std::current_exception()));
    }
    if (!self || m_generation != generation) {
        co_return;
    }
    m_assessment = assessment;
    m_stored = stored;
    m_finalizing = false;
    notify();
}

bool InternetController::hasActiveWork() const
{
    return std::any_of(m_runs.begin(), m_runs.end(), [](const auto &run) {
        const auto state = run.lock();
        return state && state->activeTasks > 0;
    });
}

void InternetController::cancel()
{
    if (m_uiPhase != UiPhase::running) {
        return;
    }
    reset();
}

void InternetController::reset()
{
    ++m_generation;
    cancelCurrent();
    clearObservable();
    notify();
}

void InternetController::dispose()
{
    m_disposed = true;
    ++m_generation;
    cancelCurrent();
}

} // namespace norvalin
