#pragma once
// What the monitor page shows and does: the target, the interval and their checks, the
// consent for the internet target, and the live section drawn from the latest snapshot
// (which stays on screen after Stop). Each Start's session comes from the composition root
// (MonitorSessions). Monitoring lasts only while the page's state exists: its end stops the
// session.
#include "monitor/monitor_run_model.h"
#include "monitor/monitor_session.h"
#include "monitor/monitor_types.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QQuickItem;

namespace norvalin {

class SettingsService;

// "{n} run{s} this session, every {interval}".
QString monitorCountLine(const MonitorSnapshot &snapshot);

class MonitorScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::SettingsService *settings READ settings WRITE setSettings NOTIFY sourcesChanged)
    Q_PROPERTY(norvalin::MonitorSessions *sessions READ sessions WRITE setSessions NOTIFY sourcesChanged)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QStringList intervalLabels READ intervalLabels CONSTANT)
    Q_PROPERTY(int intervalIndex READ intervalIndex WRITE setIntervalIndex NOTIFY changed)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY changed)
    Q_PROPERTY(QString addressError READ addressError NOTIFY changed)
    Q_PROPERTY(QString portError READ portError NOTIFY changed)
    Q_PROPERTY(bool consentRefused READ consentRefused NOTIFY changed)
    Q_PROPERTY(QString haltTitle READ haltTitle NOTIFY changed)
    Q_PROPERTY(QString haltText READ haltText NOTIFY changed)
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString noticeTitle READ noticeTitle CONSTANT)
    Q_PROPERTY(QString noticeText READ noticeText CONSTANT)
    Q_PROPERTY(QString dataUseLine READ dataUseLine NOTIFY changed)
    Q_PROPERTY(QString ruleText READ ruleText CONSTANT)
    Q_PROPERTY(QString notStartedText READ notStartedText CONSTANT)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(bool hasAlert READ hasAlert NOTIFY changed)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY changed)
    Q_PROPERTY(QString alertBody READ alertBody NOTIFY changed)
    Q_PROPERTY(QString alertRaised READ alertRaised NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString pausedText READ pausedText CONSTANT)
    Q_PROPERTY(QString missedRunsNotice READ missedRunsNotice NOTIFY changed)
    Q_PROPERTY(QString progressLine READ progressLine NOTIFY changed)
    Q_PROPERTY(QList<double> chartValues READ chartValues NOTIFY changed)
    Q_PROPERTY(QString chartNote READ chartNote CONSTANT)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(norvalin::MonitorRunModel *runs READ runs CONSTANT)

public:
    enum class Kind { Internet, LanPeer };
    Q_ENUM(Kind)

    // Interval choices, in the order of the drop-down.
    static const QList<std::chrono::milliseconds> &intervalChoices();
    static constexpr int kDefaultIntervalIndex = 2; // 1 hour

    explicit MonitorScreenState(QObject *parent = nullptr);
    ~MonitorScreenState() override;

    // The time the relative texts are counted to; default: the system's.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    MonitorPlatform platform() const { return MonitorPlatform::desktop; } // only desktop here: it changes nothing
    // Where the internet agreement is asked for and kept.
    SettingsService *settings() const;
    void setSettings(SettingsService *settings);
    // Makes the session of each Start; without it nothing starts.
    MonitorSessions *sessions() const { return m_sessions; }
    void setSessions(MonitorSessions *sessions);

    Kind kind() const { return m_kind; }
    // Ignored while running; choosing a target hides the "Not started" notice.
    void setKind(Kind kind);
    QStringList intervalLabels() const;
    int intervalIndex() const { return m_intervalIndex; }
    void setIntervalIndex(int index);
    std::chrono::milliseconds interval() const { return intervalChoices().at(m_intervalIndex); }
    QString address() const { return m_address; }
    void setAddress(const QString &address);
    QString port() const { return m_port; }
    void setPort(const QString &port);
    // Recomputed only when Start is pressed; empty when there is nothing to say.
    QString addressError() const { return m_addressError.value_or(QString()); }
    QString portError() const { return m_portError.value_or(QString()); }
    bool consentRefused() const { return m_consentRefused; }
    // Why the last session ended or did not start, when that was not the user's Stop: the
    // agreement withdrawn, or an internet service setting that does not hold. Empty
    // otherwise; cleared by the next Start.
    QString haltTitle() const { return m_halt ? m_halt->first : QString(); }
    QString haltText() const { return m_halt ? m_halt->second : QString(); }
    bool starting() const { return m_starting; }
    // The session's scheduler has been started and not stopped.
    bool running() const;

    QString noticeTitle() const;
    QString noticeText() const;
    QString dataUseLine() const;
    QString ruleText() const;
    QString notStartedText() const;

    const std::optional<MonitorSnapshot> &snapshot() const { return m_snapshot; }
    bool hasSnapshot() const { return m_snapshot.has_value(); }
    bool hasAlert() const { return m_snapshot && m_snapshot->lastAlert; }
    QString alertTitle() const;
    QString alertBody() const;
    QString alertRaised() const;
    bool paused() const;
    QString pausedText() const;
    QString missedRunsNotice() const;
    QString progressLine() const;
    // The downloads of the measured runs, oldest first.
    QList<double> chartValues() const;
    QString chartNote() const;
    QString countLine() const;
    MonitorRunModel *runs() { return &m_runs; }

    // The main button: Start when not running, Stop when running. context: the page, over
    // which the internet test's notice is shown.
    Q_INVOKABLE void toggle(QQuickItem *context);
    Q_INVOKABLE void start(QQuickItem *context);
    // Ends the session; its last snapshot stays on screen.
    Q_INVOKABLE void stop();

    // Draws the live section from this snapshot, as if the session had sent it (pictures).
    void showSnapshot(const MonitorSnapshot &snapshot);

Q_SIGNALS:
    void sourcesChanged();
    void changed();

private:
    QCoro::Task<void> startSession(QPointer<QQuickItem> context);
    void teardown();
    void haltForWithdrawnConsent();
    void refresh();
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    QPointer<SettingsService> m_settings;
    QPointer<MonitorSessions> m_sessions;
    Kind m_kind = Kind::Internet;
    int m_intervalIndex = kDefaultIntervalIndex;
    QString m_address;
    QString m_port = QStringLiteral("52520");
    std::optional<QString> m_addressError;
    std::optional<QString> m_portError;
    bool m_consentRefused = false;
    std::optional<std::pair<QString, QString>> m_halt;
    bool m_starting = false;
    std::unique_ptr<MonitorSession> m_session;
    MonitorScheduler *m_scheduler = nullptr; // the session's, while there is one
    std::optional<MonitorSnapshot> m_snapshot;
    MonitorRunModel m_runs;
    QTimer m_clockTick; // keeps the relative times current
    std::function<QDateTime()> m_clock;
};

} // namespace norvalin
