#include "tools/ping/probe_strip.h"

#include "core/formatting.h"
#include "core/norvalin_theme.h"
#include "core/spoken_figures.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>

namespace norvalin {

QColor probeMarkColor(PingOutcome outcome)
{
    const ThemeColors &theme = norvalinTheme();
    if (isAnswered(outcome)) return theme.primary;
    return outcome == PingOutcome::timeout ? theme.error : theme.warning;
}

QString probeStripDescription(const QList<PingSample> &samples, int newest)
{
    if (samples.isEmpty()) return QCoreApplication::translate("ProbeStrip", "No probes yet");
    const auto answered = std::count_if(samples.begin(), samples.end(),
                                        [](const PingSample &s) { return isAnswered(s.outcome); });
    QStringList recent;
    for (auto it = samples.rbegin(); it != samples.rend() && recent.size() < newest; ++it) {
        recent << (it->rtt ? spokenQuantity(*it->rtt, QStringLiteral("ms")) : pingOutcomeWords(it->outcome));
    }
    //: What a screen reader says about the probe strip: of the last %n probes, %1 were answered; %2 lists the
    //: newest results, newest first ("12 milliseconds, no answer").
    return QCoreApplication::translate("ProbeStrip", "Last %n probes, %1 answered. Newest: %2", "", int(samples.size()))
        .arg(figureLocale().toString(qint64(answered)), recent.join(QStringLiteral(", ")));
}

QColor probeStripBackground() { return norvalinTheme().background; }

void paintProbeStrip(QPainter &painter, QSizeF size, const QList<PingSample> &samples, int slots)
{
    if (!(size.width() > 0) || !(size.height() > 0) || slots <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(probeStripBackground());
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 3, 3);

    const qreal slot = size.width() / slots;
    const qreal mark = slot > 2 ? slot - 1 : slot;
    painter.setRenderHint(QPainter::Antialiasing, false);
    const qsizetype shown = std::min<qsizetype>(samples.size(), slots);
    for (qsizetype i = 0; i < shown; ++i) {
        painter.fillRect(QRectF(i * slot, 0, mark, size.height()), probeMarkColor(samples.at(i).outcome));
    }
    painter.restore();
}

bool probeStripNeedsRepaint(const QList<PingSample> &painted, const QList<PingSample> &next)
{
    if (painted.size() != next.size()) return true;
    return !painted.isEmpty() && painted.last().seq != next.last().seq;
}

ProbeStripPainter::ProbeStripPainter(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void ProbeStripPainter::setSamples(const QList<PingSample> &samples)
{
    const bool repaint = probeStripNeedsRepaint(m_painted, samples);
    const bool differs = probeStripNeedsRepaint(m_samples, samples);
    m_samples = samples;
    if (repaint) update();
    if (differs) Q_EMIT samplesChanged();
}

void ProbeStripPainter::setSamplesVariant(const QVariant &samples)
{
    setSamples(samples.value<QList<PingSample>>());
}

QString ProbeStripPainter::accessibleText() const
{
    // As many as the strip shows: the newest kSlots.
    return probeStripDescription(m_samples.mid(std::max<qsizetype>(0, m_samples.size() - kSlots)));
}

void ProbeStripPainter::paint(QPainter *painter)
{
    m_painted = m_samples;
    paintProbeStrip(*painter, size(), m_samples, kSlots);
}

} // namespace norvalin
