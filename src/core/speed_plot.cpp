#include "core/speed_plot.h"

#include "core/formatting.h"
#include "core/norvalin_theme.h"
#include "core/spoken_figures.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace norvalin {

namespace {

using std::chrono::milliseconds;

// The plot's frame inside the item: room on the left for the scale, below for the time.
struct Frame {
    QRectF area;
    double x0 = 0; // ms at the left edge
    double x1 = 1; // ms at the right edge
    double top = 1;

    double x(milliseconds at) const { return area.left() + (double(at.count()) - x0) / (x1 - x0) * area.width(); }
    double y(double value) const { return area.bottom() - std::clamp(value / top, 0.0, 1.0) * area.height(); }
};

QString axisNumber(double value)
{
    return localeNumber(value, value >= 10 || value == std::floor(value) ? 0 : 1);
}

// The top of the scale with its unit: "400 Mbps".
QString topLabel(double top, const QString &unit)
{
    //: The top of a chart's scale: %1 is the number, %2 the unit (Mbps, ms).
    return QCoreApplication::translate("SpeedPlot", "%1 %2").arg(axisNumber(top), unit);
}

void drawAxes(QPainter &p, const Frame &f, const QString &unit, const QFontMetricsF &metrics)
{
    const ThemeColors &theme = norvalinTheme();
    p.setPen(QPen(theme.outline, 1));
    for (int i = 0; i <= 2; ++i) {
        const double y = f.area.bottom() - f.area.height() * i / 2.0;
        p.drawLine(QPointF(f.area.left(), y), QPointF(f.area.right(), y));
    }
    p.setPen(theme.muted);
    const double labelWidth = f.area.left() - 4;
    for (int i = 0; i <= 2; ++i) {
        const double y = f.area.bottom() - f.area.height() * i / 2.0;
        const QString text = i == 2 ? topLabel(f.top, unit) : axisNumber(f.top * i / 2.0);
        p.drawText(QRectF(0, y - metrics.height() / 2, labelWidth, metrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                   text);
    }
    const double seconds = (f.x1 - f.x0) / 1000.0;
    const QRectF below(f.area.left(), f.area.bottom() + 2, f.area.width(), metrics.height());
    p.drawText(below, Qt::AlignLeft | Qt::AlignTop, QCoreApplication::translate("SpeedPlot", "%1 s").arg(localeNumber(0, 0)));
    p.drawText(below, Qt::AlignRight | Qt::AlignTop,
               QCoreApplication::translate("SpeedPlot", "%1 s").arg(localeNumber(seconds, seconds < 10 ? 1 : 0)));
}

Frame frameFor(const QRectF &bounds, const QFontMetricsF &metrics, double x0, double x1, double max, const QString &unit)
{
    Frame f;
    f.top = plotAxisTop(max);
    const double left = metrics.horizontalAdvance(topLabel(f.top, unit)) + 8;
    f.area = QRectF(bounds.left() + left, bounds.top() + metrics.height() / 2, bounds.width() - left - 4,
                    bounds.height() - metrics.height() * 1.5 - 4);
    f.x0 = x0;
    f.x1 = std::max(x1, x0 + 1);
    return f;
}

void drawRate(QPainter &p, const Frame &f, const RateSeries &rate, const QColor &color)
{
    if (rate.isEmpty()) return;
    QPainterPath path(QPointF(f.x(rate.start), f.y(rate.points.first().mbps)));
    milliseconds before = rate.start;
    for (const RatePoint &point : rate.points) {
        // Each point is the rate over its step: a flat run from the step's start to its end.
        path.lineTo(QPointF(f.x(before), f.y(point.mbps)));
        path.lineTo(QPointF(f.x(point.at), f.y(point.mbps)));
        before = point.at;
    }
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// The start of each loaded phase, from its rate series or else its first probe.
std::optional<milliseconds> phaseStart(const SpeedSeries &series, LoadPhase phase)
{
    const RateSeries &rate = phase == LoadPhase::download ? series.download : series.upload;
    if (!rate.isEmpty()) return rate.start;
    for (const LatencySample &s : series.latency) {
        if (s.phase == phase) return s.at;
    }
    return std::nullopt;
}

QString loadedWord(LoadPhase phase)
{
    return phase == LoadPhase::download ? QCoreApplication::translate("SpeedPlot", "Download")
                                        : QCoreApplication::translate("SpeedPlot", "Upload");
}

} // namespace

double plotAxisTop(double max)
{
    if (!std::isfinite(max) || max <= 0) return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(max)));
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * power >= max * (1 - 1e-9)) return step * power;
    }
    return 10.0 * power;
}

QString ratePlotDescription(const SpeedSeries &series)
{
    const bool down = !series.download.isEmpty();
    const bool up = !series.upload.isEmpty();
    const QString downText = down ? spokenQuantity(series.download.peakMbps(), QStringLiteral("Mbps")) : QString();
    const QString upText = up ? spokenQuantity(series.upload.peakMbps(), QStringLiteral("Mbps")) : QString();
    //: The rate chart read aloud: the peak download (%1) and upload (%2) rates with their units.
    if (down && up) return QCoreApplication::translate("SpeedPlot", "Download rose to %1, upload rose to %2").arg(downText, upText);
    if (down) return QCoreApplication::translate("SpeedPlot", "Download rose to %1").arg(downText);
    if (up) return QCoreApplication::translate("SpeedPlot", "Upload rose to %1").arg(upText);
    return {};
}

QString latencyPlotDescription(const SpeedSeries &series)
{
    const LatencyUnderLoadSummary summary = LatencyUnderLoad::summarize(series.latency);
    const auto loaded = summary.loaded();
    if (!summary.idle || !loaded) {
        const auto only = summary.idle ? summary.idle : loaded;
        return only ? spokenTrend(QCoreApplication::translate("SpeedPlot", "Latency"), {*only}, QStringLiteral("ms"))
                    : QString();
    }
    const QString trend =
        spokenTrend(QCoreApplication::translate("SpeedPlot", "Latency"), {*summary.idle, *loaded}, QStringLiteral("ms"));
    return QCoreApplication::translate("SpeedPlot", "%1 under load").arg(trend);
}

SpeedPlot::SpeedPlot(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SpeedPlot::setSeries(const SpeedSeriesView &series)
{
    if (series == m_series) return;
    m_series = series;
    update();
    Q_EMIT seriesChanged();
}

void SpeedPlot::setKind(Kind kind)
{
    if (kind == m_kind) return;
    m_kind = kind;
    update();
    Q_EMIT kindChanged();
    Q_EMIT seriesChanged();
}

QString SpeedPlot::accessibleText() const
{
    return m_kind == Kind::Rate ? ratePlotDescription(m_series.series()) : latencyPlotDescription(m_series.series());
}

void SpeedPlot::paint(QPainter *painter)
{
    const SpeedSeries &s = m_series.series();
    const QRectF bounds(0, 0, width(), height());
    if (bounds.width() < 40 || bounds.height() < 30) return;
    const ThemeColors &theme = norvalinTheme();
    QPainter &p = *painter;
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont font = p.font();
    font.setPixelSize(std::max(10, int(std::lround(11 * fontScaleFor(QGuiApplication::font().pointSizeF())))));
    p.setFont(font);
    const QFontMetricsF metrics(font);

    if (m_kind == Kind::Rate) {
        if (s.download.isEmpty() && s.upload.isEmpty()) return;
        const double x0 = double((s.download.isEmpty() ? s.upload.start : s.download.start).count());
        const double x1 = double(std::max(s.download.end(), s.upload.end()).count());
        const QString unit = QStringLiteral("Mbps");
        const Frame f = frameFor(bounds, metrics, x0, x1, std::max(s.download.peakMbps(), s.upload.peakMbps()), unit);
        drawAxes(p, f, unit, metrics);
        // The ramp before each counted window is shaded: its bytes are not in the figure.
        for (const RateSeries *rate : {&s.download, &s.upload}) {
            if (rate->isEmpty() || !rate->measuredFrom) continue;
            QColor shade = theme.outline;
            shade.setAlpha(110);
            p.fillRect(QRectF(QPointF(f.x(rate->start), f.area.top()), QPointF(f.x(*rate->measuredFrom), f.area.bottom())),
                       shade);
        }
        drawRate(p, f, s.download, theme.primary);
        drawRate(p, f, s.upload, theme.secondary);
        return;
    }

    if (s.latency.isEmpty()) return;
    double max = 0;
    for (const LatencySample &sample : s.latency) max = std::max(max, double(sample.latency.count()) / 1000.0);
    const QString unit = QStringLiteral("ms");
    const Frame f = frameFor(bounds, metrics, 0, double(s.end().count()), max, unit);
    drawAxes(p, f, unit, metrics);
    // The idle band: from the lowest to the highest idle probe, across the whole test.
    double idleLow = INFINITY, idleHigh = -INFINITY;
    for (const LatencySample &sample : s.latency) {
        if (sample.phase != LoadPhase::idle) continue;
        const double ms = double(sample.latency.count()) / 1000.0;
        idleLow = std::min(idleLow, ms);
        idleHigh = std::max(idleHigh, ms);
    }
    if (std::isfinite(idleLow)) {
        QColor band = theme.muted;
        band.setAlpha(60);
        const double yTop = std::min(f.y(idleHigh), f.y(idleLow) - 2);
        p.fillRect(QRectF(QPointF(f.area.left(), yTop), QPointF(f.area.right(), f.y(idleLow))), band);
    }
    std::vector<std::pair<double, LoadPhase>> marks;
    for (LoadPhase phase : {LoadPhase::download, LoadPhase::upload}) {
        const auto start = phaseStart(s, phase);
        if (!start) continue;
        const double x = f.x(*start);
        marks.emplace_back(x, phase);
        p.setPen(QPen(theme.muted, 1, Qt::DashLine));
        p.drawLine(QPointF(x, f.area.top()), QPointF(x, f.area.bottom()));
    }
    p.setPen(Qt::NoPen);
    for (const LatencySample &sample : s.latency) {
        const QColor color = sample.phase == LoadPhase::download ? theme.primary
                             : sample.phase == LoadPhase::upload ? theme.secondary
                                                                 : theme.onSurface;
        p.setBrush(color);
        p.drawEllipse(QPointF(f.x(sample.at), f.y(double(sample.latency.count()) / 1000.0)), 2.5, 2.5);
    }
    // The phase names over the points, each on a patch of the card's colour, so that a
    // cloud of loaded probes near the top does not hide them.
    for (const auto &[x, phase] : marks) {
        const QString word = loadedWord(phase);
        const QRectF box(x + 2, f.area.top() + 1, std::min<qreal>(metrics.horizontalAdvance(word) + 4, f.area.right() - x - 2),
                         metrics.height());
        if (box.width() <= 4) continue;
        QColor patch = theme.surface;
        patch.setAlpha(215);
        p.fillRect(box, patch);
        p.setPen(theme.muted);
        p.drawText(box.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, metrics.elidedText(word, Qt::ElideRight, int(box.width() - 2)));
    }
}

} // namespace norvalin
