#pragma once
// What the internet test page shows and does: the notice until the user agrees, then the
// start, running or error view of the shared controller, and the one hand-over to the
// result page per visit. Each page has its own state object.
#include "core/speed_plot.h"
#include "internet/internet_controller.h"
#include "measure/speed_phase.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace norvalin {

class SettingsService;

// The facts the page is drawn from.
struct InternetLiveFacts {
    bool agreed = false;
    InternetController::UiPhase uiPhase = InternetController::UiPhase::idle;
    double downloadMbps = 0;
    double uploadMbps = 0;
    double pingMs = 0;
    std::optional<double> jitterMs;
    double fraction = 0;
    std::optional<InternetPhase> phase;
    std::optional<QString> error;
    std::exception_ptr failure; // worded by its codes when there is one; otherwise error is shown
    std::optional<InternetPhase> failedPhase;

    static InternetLiveFacts of(const InternetController *controller, const SettingsService *settings);
};

class InternetTestScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::InternetController *controller READ controller WRITE setController NOTIFY sourcesChanged)
    Q_PROPERTY(norvalin::SettingsService *settings READ settings WRITE setSettings NOTIFY sourcesChanged)
    Q_PROPERTY(View view READ view NOTIFY changed)
    Q_PROPERTY(QString noticeTitle READ noticeTitle CONSTANT)
    Q_PROPERTY(QStringList noticeParagraphs READ noticeParagraphs NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString phaseLabel READ phaseLabel NOTIFY changed)
    Q_PROPERTY(double gaugeValue READ gaugeValue NOTIFY changed)
    Q_PROPERTY(bool measuringRate READ measuringRate NOTIFY changed)
    // How the running test went so far.
    Q_PROPERTY(norvalin::SpeedSeriesView series READ series NOTIFY changed)
    Q_PROPERTY(QString rateText READ rateText NOTIFY changed)
    Q_PROPERTY(QString pingLine READ pingLine NOTIFY changed)
    Q_PROPERTY(QString testingLine READ testingLine CONSTANT)
    Q_PROPERTY(QString failedDuring READ failedDuring NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString failedNote READ failedNote CONSTANT)
    Q_PROPERTY(bool handedOver READ handedOver NOTIFY changed)
    Q_PROPERTY(QString acceptError READ acceptError NOTIFY changed)

public:
    enum class View { Notice, Start, Running, Error };
    Q_ENUM(View)

    explicit InternetTestScreenState(QObject *parent = nullptr);
    ~InternetTestScreenState() override;

    InternetController *controller() const { return m_controller; }
    void setController(InternetController *controller);
    SettingsService *settings() const { return m_settings; }
    void setSettings(SettingsService *settings);
    // Draws the page from these facts instead of its sources until they next change
    // (pictures of states a real run does not stop in).
    void setFacts(const InternetLiveFacts &facts);
    const InternetLiveFacts &facts() const { return m_facts; }

    // The notice while the agreement is not on record; otherwise by the controller's phase.
    View view() const;
    QString noticeTitle() const;
    QStringList noticeParagraphs() const;
    double progress() const;
    bool measuringRate() const { return measuresRate(m_facts.phase.value_or(InternetPhase::ping)); }
    QString phaseLabel() const;
    // The upload rate while the upload phase runs, the download rate otherwise.
    double gaugeValue() const;
    SpeedSeriesView series() const;
    QString rateText() const;
    QString pingLine() const;
    QString testingLine() const;
    QString failedDuring() const;
    QString errorText() const;
    QString failedNote() const;
    bool handedOver() const { return m_handedOver; }

    Q_INVOKABLE void start();
    // Stops a running test; does nothing otherwise (the page calls it whenever it closes).
    Q_INVOKABLE void cancel();
    // The error view's "Back" and "Retry".
    Q_INVOKABLE void back();
    Q_INVOKABLE void retry();
    // "I understand": records the agreement; the page follows the settings. When the
    // agreement cannot be saved, acceptError says why and the notice stays.
    Q_INVOKABLE void accept();
    QCoro::Task<void> acceptNow();
    QString acceptError() const { return m_acceptError; }

Q_SIGNALS:
    void sourcesChanged();
    void changed();
    // Once per page, when a result has arrived: the result page takes over.
    void handOverRequested();

private:
    void refresh();

    QPointer<InternetController> m_controller;
    QPointer<SettingsService> m_settings;
    QMetaObject::Connection m_controllerConnection;
    QMetaObject::Connection m_settingsConnection;
    InternetLiveFacts m_facts;
    bool m_handedOver = false;
    QString m_acceptError;
};

} // namespace norvalin
