#pragma once
// What the ping monitor page shows and does: the host and port fields with their checks,
// Start and Stop of one PingMonitor at a time, and every text of the page, worded from the
// latest snapshot. The page owns this object; its end stops the monitor. The monitors come
// from the composition root (PingMonitors).
#include "tools/ping/ping_monitor.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace norvalin {

// The host the page starts with, a public resolver; the host-not-found text quotes it too.
inline constexpr const char *kPingStartHost = "1.1.1.1";

// The probe time-out as the method note writes it: "2", "2.5".
QString pingTimeoutText(std::chrono::milliseconds timeout);
// Makes the monitor of each Start; filled by the composition root.
class PingMonitors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
public:
    using Factory = std::function<std::unique_ptr<PingMonitor>(QString host, int port)>;

    explicit PingMonitors(Factory make = {}, QObject *parent = nullptr) : QObject(parent), make(std::move(make)) {}

    Factory make;
};

class PingScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::PingMonitors *monitors READ monitors WRITE setMonitors NOTIFY monitorsChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY changed)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY changed)
    Q_PROPERTY(QString hostError READ hostError NOTIFY changed)
    Q_PROPERTY(QString portError READ portError NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool probing READ probing NOTIFY changed)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(QString introTitle READ introTitle CONSTANT)
    Q_PROPERTY(QString introText READ introText CONSTANT)
    Q_PROPERTY(bool blocked READ blocked NOTIFY changed)
    Q_PROPERTY(QString blockedTitle READ blockedTitle NOTIFY changed)
    Q_PROPERTY(QString blockedText READ blockedText NOTIFY changed)
    Q_PROPERTY(QString lossText READ lossText NOTIFY changed)
    Q_PROPERTY(LossTone lossTone READ lossTone NOTIFY changed)
    Q_PROPERTY(QColor lossColor READ lossColor NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString scopeLine READ scopeLine NOTIFY changed)
    Q_PROPERTY(QList<double> trendValues READ trendValues NOTIFY changed)
    Q_PROPERTY(bool hasTrend READ hasTrend NOTIFY changed)
    Q_PROPERTY(QString trendPlaceholder READ trendPlaceholder CONSTANT)
    Q_PROPERTY(QVariant stripSamples READ stripSamples NOTIFY changed)
    Q_PROPERTY(QString minText READ minText NOTIFY changed)
    Q_PROPERTY(QString avgText READ avgText NOTIFY changed)
    Q_PROPERTY(QString maxText READ maxText NOTIFY changed)
    Q_PROPERTY(QString jitterText READ jitterText NOTIFY changed)
    Q_PROPERTY(QString latestLine READ latestLine NOTIFY changed)
    Q_PROPERTY(QStringList methodNote READ methodNote CONSTANT)

public:
    // The colour class of the loss figure: grey without a figure, the accent at exactly 0,
    // amber below 2 %, red from 2 %.
    enum class LossTone { NoFigure, NoLoss, SomeLoss, HeavyLoss };
    Q_ENUM(LossTone)

    explicit PingScreenState(QObject *parent = nullptr);
    ~PingScreenState() override;

    PingMonitors *monitors() const { return m_monitors; }
    // Without monitors Start checks the fields and starts nothing.
    void setMonitors(PingMonitors *monitors);

    QString host() const { return m_host; }
    void setHost(const QString &host);
    QString port() const { return m_port; }
    void setPort(const QString &port);
    QString hostError() const { return m_hostError; }
    QString portError() const { return m_portError; }

    // A monitor has been started and not stopped: the fields are locked, the button is Stop.
    bool running() const;
    // Running, and the latest snapshot says so: the small spinner turns.
    bool probing() const;
    bool hasSnapshot() const { return m_snapshot.has_value(); }
    const std::optional<PingSnapshot> &snapshot() const { return m_snapshot; }

    QString introTitle() const;
    QString introText() const;

    // Every probe so far failed before it was sent.
    bool blocked() const;
    QString blockedTitle() const;
    QString blockedText() const;

    QString lossText() const;
    LossTone lossTone() const;
    QColor lossColor() const;
    QString headline() const;
    QString scopeLine() const;

    // The round trips of the answered probes of the window, oldest first.
    QList<double> trendValues() const;
    bool hasTrend() const { return trendValues().size() >= 2; }
    QString trendPlaceholder() const;
    // The window's samples for the probe strip (a QList<PingSample>).
    QVariant stripSamples() const;

    QString minText() const;
    QString avgText() const;
    QString maxText() const;
    QString jitterText() const;
    QString latestLine() const;
    QStringList methodNote() const;

    // Checks the fields, then starts a new monitor in place of any earlier one.
    Q_INVOKABLE void start();
    // Stops the monitor; its final snapshot still arrives and the figures stay.
    Q_INVOKABLE void stop();
    // The page is going: stops the monitor and ignores whatever it still delivers.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void monitorsChanged();

private:
    QCoro::Task<void> follow(quint64 generation, QCoro::AsyncGenerator<PingSnapshot> snapshots);
    void endMonitor();

    QPointer<PingMonitors> m_monitors;
    QString m_host = QString::fromLatin1(kPingStartHost);
    QString m_port = QStringLiteral("443");
    QString m_hostError;
    QString m_portError;
    std::unique_ptr<PingMonitor> m_monitor;
    std::optional<PingSnapshot> m_snapshot;
    quint64 m_generation = 0;
    bool m_closed = false;
};

} // namespace norvalin
