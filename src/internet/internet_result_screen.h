#pragma once
// What the internet result page shows: the four figures, this device's link, where the
// bottleneck is, the latency under load with its grade, which location answered and the
// measurement details, all from the shared controller and redrawn on each of its changes.
#include "core/link_chip.h"
#include "core/speed_plot.h"
#include "internet/internet_controller.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

// The facts the page is drawn from.
struct InternetResultFacts {
    std::optional<InternetTestResult> result;
    std::optional<BottleneckAssessment> assessment;
    bool finalizing = false;
    std::optional<CloudflareTrace> trace;
    LinkInfo link;
    QString networkType = QStringLiteral("unknown");
    std::optional<QString> networkId;

    static InternetResultFacts of(const InternetController *controller);
};

class InternetResultScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::InternetController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    // The figures.
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY changed)
    Q_PROPERTY(QString uploadText READ uploadText NOTIFY changed)
    Q_PROPERTY(QString pingText READ pingText NOTIFY changed)
    Q_PROPERTY(QString jitterText READ jitterText NOTIFY changed)
    Q_PROPERTY(norvalin::LinkView link READ link NOTIFY changed)
    // The bottleneck card.
    Q_PROPERTY(bool assessed READ assessed NOTIFY changed)
    Q_PROPERTY(bool finalizing READ finalizing NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)
    Q_PROPERTY(bool decided READ decided NOTIFY changed)
    Q_PROPERTY(QString verdictName READ verdictName NOTIFY changed)
    Q_PROPERTY(QString sentence READ sentence NOTIFY changed)
    Q_PROPERTY(QString evidence READ evidence NOTIFY changed)
    Q_PROPERTY(QString wirelessNote READ wirelessNote NOTIFY changed)
    Q_PROPERTY(QString causeNote READ causeNote NOTIFY changed)
    Q_PROPERTY(QString matchNote READ matchNote NOTIFY changed)
    Q_PROPERTY(bool offersLanTest READ offersLanTest NOTIFY changed)
    // The latency-under-load card.
    Q_PROPERTY(bool graded READ graded NOTIFY changed)
    Q_PROPERTY(QString gradeLetter READ gradeLetter NOTIFY changed)
    Q_PROPERTY(QColor gradeColor READ gradeColor NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString gradeDescription READ gradeDescription NOTIFY changed)
    Q_PROPERTY(QString responsiveness READ responsiveness NOTIFY changed)
    Q_PROPERTY(QString breakdown READ breakdown NOTIFY changed)
    // The context and details cards.
    Q_PROPERTY(QString contextLine READ contextLine NOTIFY changed)
    Q_PROPERTY(QString contextNote READ contextNote NOTIFY changed)
    Q_PROPERTY(QStringList detailLines READ detailLines NOTIFY changed)
    Q_PROPERTY(QString detailsNote READ detailsNote CONSTANT)
    // How the test went; empty without a result.
    Q_PROPERTY(norvalin::SpeedSeriesView series READ series NOTIFY changed)

public:
    explicit InternetResultScreenState(QObject *parent = nullptr);
    ~InternetResultScreenState() override;

    InternetController *controller() const { return m_controller; }
    void setController(InternetController *controller);
    // Draws the page from these facts instead of the controller's until it next changes.
    void setFacts(InternetResultFacts facts);
    // The time relative times are counted to; the clock when not set.
    void setNow(QDateTime now) { m_now = std::move(now); }

    bool hasResult() const { return m_facts.result.has_value(); }
    SpeedSeriesView series() const { return hasResult() ? SpeedSeriesView(m_facts.result->series) : SpeedSeriesView(); }
    QString downloadText() const;
    QString uploadText() const;
    QString pingText() const;
    QString jitterText() const;
    LinkView link() const { return LinkView(m_facts.link); }

    bool assessed() const { return m_facts.assessment.has_value(); }
    bool finalizing() const { return m_facts.finalizing; }
    // While there is no assessment: "Checking for a LAN result to compare…" or "Comparing…".
    QString pendingText() const;
    // An assessment whose verdict is not unknown.
    bool decided() const;
    QString verdictName() const;
    QString sentence() const;
    QString evidence() const;
    // Each empty when it does not apply.
    QString wirelessNote() const;
    QString causeNote() const;
    QString matchNote() const;
    bool offersLanTest() const { return assessed() && !decided(); }

    bool graded() const;
    // The grade's letter, or "—".
    QString gradeLetter() const;
    QColor gradeColor() const;
    QString headline() const;
    QString gradeDescription() const;
    QString responsiveness() const;
    QString breakdown() const;

    // The edge line, or "Public IP unavailable for this run."; the note only under an edge line.
    QString contextLine() const;
    QString contextNote() const;
    QStringList detailLines() const;
    QString detailsNote() const;

    // "Test Again" and "Done" both start from a clean controller.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    void refresh();
    QDateTime now() const { return m_now.isValid() ? m_now : QDateTime::currentDateTime(); }

    QPointer<InternetController> m_controller;
    QMetaObject::Connection m_connection;
    InternetResultFacts m_facts;
    QDateTime m_now;
};

} // namespace norvalin
