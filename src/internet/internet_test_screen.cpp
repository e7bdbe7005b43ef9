#include "internet/internet_test_screen.h"

#include "core/detached.h"
#include "core/friendly_errors.h"
#include "core/logging.h"
#include "core/settings_service.h"
#include "internet/internet_consent.h"
#include "internet/internet_copy.h"
#include "internet/internet_service.h"
#include "measure/speed_phase.h"


namespace norvalin {

InternetLiveFacts InternetLiveFacts::of(const InternetController *controller, const SettingsService *settings)
{
    InternetLiveFacts facts;
    facts.agreed = settings && InternetTestConsent::granted(*settings);
    if (!controller) return facts;
    facts.uiPhase = controller->uiPhase();
    facts.downloadMbps = controller->downloadMbps();
    facts.uploadMbps = controller->uploadMbps();
    facts.pingMs = controller->pingMs();
    facts.jitterMs = controller->jitterMs();
    facts.fraction = controller->fraction();
    facts.phase = controller->phase();
    facts.error = controller->error();
    facts.failure = controller->failure();
    facts.failedPhase = controller->failedPhase();
    return facts;
}

InternetTestScreenState::InternetTestScreenState(QObject *parent) : QObject(parent) {}

InternetTestScreenState::~InternetTestScreenState()
{
    disconnect(m_controllerConnection);
    disconnect(m_settingsConnection);
}

void InternetTestScreenState::setController(InternetController *controller)
{
    if (controller == m_controller) return;
    disconnect(m_controllerConnection);
    m_controller = controller;
    if (controller) {
        m_controllerConnection = connect(controller, &InternetController::changed, this, &InternetTestScreenState::refresh);
    }
    Q_EMIT sourcesChanged();
    refresh();
}

void InternetTestScreenState::setSettings(SettingsService *settings)
{
    if (settings == m_settings) return;
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (settings) {
        m_settingsConnection = connect(settings, &SettingsService::changed, this, &InternetTestScreenState::refresh);
    }
    Q_EMIT sourcesChanged();
    refresh();
}

void InternetTestScreenState::setFacts(const InternetLiveFacts &facts)
{
    m_facts = facts;
    Q_EMIT changed();
}

void InternetTestScreenState::refresh()
{
    m_facts = InternetLiveFacts::of(m_controller, m_settings);
    const bool handOver = m_facts.agreed && m_facts.uiPhase == InternetController::UiPhase::result && !m_handedOver;
    if (handOver) m_handedOver = true;
    Q_EMIT changed();
    if (handOver) Q_EMIT handOverRequested();
}

InternetTestScreenState::View InternetTestScreenState::view() const
{
    if (!m_facts.agreed) return View::Notice;
    switch (m_facts.uiPhase) {
    case InternetController::UiPhase::idle: return View::Start;
    case InternetController::UiPhase::error: return View::Error;
    case InternetController::UiPhase::running:
    case InternetController::UiPhase::result: return View::Running;
    }
    return View::Start;
}

QString InternetTestScreenState::noticeTitle() const { return internetNoticeTitle(); }

QStringList InternetTestScreenState::noticeParagraphs() const
{
    return internetNoticeParagraphs(internetNoticeHost(m_settings));
}

double InternetTestScreenState::progress() const { return barFraction(m_facts.fraction); }

QString InternetTestScreenState::phaseLabel() const
{
    return livePhaseLabel(m_facts.phase.value_or(InternetPhase::ping));
}

SpeedSeriesView InternetTestScreenState::series() const
{
    return m_controller ? SpeedSeriesView(m_controller->series()) : SpeedSeriesView();
}

double InternetTestScreenState::gaugeValue() const
{
    return m_facts.phase == InternetPhase::upload ? m_facts.uploadMbps : m_facts.downloadMbps;
}

QString InternetTestScreenState::rateText() const { return internetRateText(gaugeValue()); }
QString InternetTestScreenState::pingLine() const { return internetPingLine(m_facts.pingMs, m_facts.jitterMs); }
QString InternetTestScreenState::testingLine() const { return internetTestingLine(); }

QString InternetTestScreenState::failedDuring() const
{
    if (!m_facts.failedPhase) return QString();
    QString phase;
    switch (*m_facts.failedPhase) {
    //: The phase of the test that failed, after "Failed during:".
    case InternetPhase::ping: phase = tr("ping", "phase"); break;
    //: The phase of the test that failed, after "Failed during:".
    case InternetPhase::download: phase = tr("download", "phase"); break;
    //: The phase of the test that failed, after "Failed during:".
    case InternetPhase::upload: phase = tr("upload", "phase"); break;
    case InternetPhase::done:
    case InternetPhase::error: phase = speedPhaseName(*m_facts.failedPhase); break;
    }
    //: %1 is the phase of the test: ping, download or upload.
    return tr("Failed during: %1").arg(phase);
}

QString InternetTestScreenState::errorText() const
{
    if (m_facts.failure) return friendlyErrorMessage(m_facts.failure);
    if (m_facts.error == kNoConsentText) return internetNoConsentMessage();
    return m_facts.error && !m_facts.error->isEmpty() ? *m_facts.error : tr("Something went wrong.");
}

QString InternetTestScreenState::failedNote() const { return internetFailedNote(); }

void InternetTestScreenState::start()
{
    // The page follows the controller.
    if (m_controller) startDetached(m_controller->run(), QStringLiteral("InternetTestScreenState: run"));
}

void InternetTestScreenState::cancel()
{
    if (m_controller) m_controller->cancel();
}

void InternetTestScreenState::back()
{
    if (m_controller) m_controller->reset();
}

void InternetTestScreenState::retry()
{
    if (!m_controller) return;
    m_controller->reset();
    startDetached(m_controller->run(), QStringLiteral("InternetTestScreenState: run"));
}

void InternetTestScreenState::accept() { startDetached(acceptNow(), QStringLiteral("InternetTestScreenState: consent")); }

QCoro::Task<void> InternetTestScreenState::acceptNow()
{
    QPointer<InternetTestScreenState> self = this;
    QPointer<SettingsService> settings = m_settings;
    if (!settings) co_return;
    QString failure;
    try {
        co_await settings->acceptInternetTestDisclosure(); // the page follows the settings' change
    } catch (const std::exception &e) {
        qCWarning(lcInternet).noquote() << "InternetTestScreen: the agreement could not be saved:" << e.what();
        failure = savingFailedMessage(e);
    }
    if (!self || self->m_acceptError == failure) co_return;
    self->m_acceptError = failure;
    Q_EMIT self->changed();
}

} // namespace norvalin
