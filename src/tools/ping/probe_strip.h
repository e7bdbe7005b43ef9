#pragma once
// The probe strip of the ping monitor page: one full-height mark per probe of the window,
// oldest on the left, on a dark rounded band. Accent for an answered probe, red for one
// without an answer, amber for one that could not be sent.
#include "tools/ping/ping_monitor.h"

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace norvalin {

// The mark colour of one probe.
QColor probeMarkColor(PingOutcome outcome);
// The band behind the marks.
QColor probeStripBackground();
// Paints samples (oldest first, at most `slots` of them) into an area of that size.
void paintProbeStrip(QPainter &painter, QSizeF size, const QList<PingSample> &samples, int slots);
// Whether a strip last painted from `painted` must be painted again for `next`: when the
// number of samples differs, or the newest probe is another one.
bool probeStripNeedsRepaint(const QList<PingSample> &painted, const QList<PingSample> &next);

// The strip in words: how many of the probes shown were answered, then the newest few
// (at most `newest`), newest first: "Last 30 probes, 28 answered. Newest: 12 milliseconds,
// no answer, 13 milliseconds". "No probes yet" when empty.
QString probeStripDescription(const QList<PingSample> &samples, int newest = 5);

class ProbeStripPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ProbeStrip)
    // A QList<PingSample>, as PingScreenState.stripSamples gives it.
    Q_PROPERTY(QVariant samples READ samplesVariant WRITE setSamplesVariant NOTIFY samplesChanged)
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY samplesChanged)

public:
    static constexpr int kSlots = PingMonitor::kWindow;

    explicit ProbeStripPainter(QQuickItem *parent = nullptr);

    const QList<PingSample> &samples() const { return m_samples; }
    void setSamples(const QList<PingSample> &samples);
    QVariant samplesVariant() const { return QVariant::fromValue(m_samples); }
    void setSamplesVariant(const QVariant &samples);
    QString accessibleText() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void samplesChanged();

private:
    QList<PingSample> m_samples;
    QList<PingSample> m_painted; // what the last paint showed
};

} // namespace norvalin
