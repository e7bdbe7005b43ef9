#include "history/internet_chart.h"

#include "core/norvalin_theme.h"
#include "core/spoken_figures.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace norvalin {

QList<double> valueAxisTicks(double max)
{
    if (!(max > 0) || !std::isfinite(max)) return {0, 1};
    const double raw = max / 4;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power * 10;
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    }
    QList<double> ticks;
    for (int i = 0; ticks.isEmpty() || ticks.last() < max - 1e-9 * step; ++i) ticks << i * step;
    return ticks;
}

QList<DateTick> dateAxisTicks(qint64 fromMsecs, qint64 toMsecs, int maxTicks)
{
    QList<DateTick> ticks;
    if (toMsecs < fromMsecs || maxTicks < 1) return ticks;
    const QDate first = QDateTime::fromMSecsSinceEpoch(fromMsecs).date();
    const QDate last = QDateTime::fromMSecsSinceEpoch(toMsecs).date();
    const qint64 days = first.daysTo(last) + 1;
    const qint64 every = std::max<qint64>(1, (days + maxTicks - 1) / maxTicks);
    for (QDate d = first; d <= last; d = d.addDays(every)) {
        const qint64 at = d.startOfDay().toMSecsSinceEpoch();
        if (at < fromMsecs) continue; // the first day began before the first result
        ticks.push_back({at, QLocale::c().toString(d, QStringLiteral("d MMM"))});
    }
    if (ticks.isEmpty()) ticks.push_back({fromMsecs, QLocale::c().toString(first, QStringLiteral("d MMM"))});
    return ticks;
}

InternetChart::InternetChart(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

QString internetChartDescription(const InternetTrend &trend)
{
    const QList<InternetHistoryEntry> &entries = trend.entries();
    if (entries.isEmpty()) return QStringLiteral("No internet results yet");
    QList<double> down, up, loaded;
    for (const InternetHistoryEntry &e : entries) {
        down << e.dlMbps;
        up << e.ulMbps;
        loaded << loadedLatencyMs(e).value_or(std::nan(""));
    }
    const auto day = [](const QDateTime &at) { return QLocale::c().toString(at.date(), QStringLiteral("d MMMM")); };
    const QString first = day(entries.first().createdAt);
    const QString last = day(entries.last().createdAt);
    QString text = entries.size() == 1 ? QStringLiteral("1 internet result, %1").arg(first)
                   : first == last   ? QStringLiteral("%1 internet results, %2").arg(entries.size()).arg(first)
                                     : QStringLiteral("%1 internet results from %2 to %3").arg(entries.size()).arg(first, last);
    text += QStringLiteral(". ") + spokenTrend(QStringLiteral("Download"), down, QStringLiteral("Mbps"));
    text += QStringLiteral(". ") + spokenTrend(QStringLiteral("Upload"), up, QStringLiteral("Mbps"));
    text += QStringLiteral(". ") + spokenTrend(QStringLiteral("Latency under load"), loaded, QStringLiteral("ms"));
    return text;
}

void InternetChart::setTrend(const InternetTrend &trend)
{
    if (trend == m_trend) return;
    m_trend = trend;
    update();
    Q_EMIT trendChanged();
}

namespace {

using Value = std::function<std::optional<double>(const InternetHistoryEntry &)>;

struct Series {
    Value value;
    QColor color;
};

QString tickText(double v) { return v >= 1000 ? QStringLiteral("%1k").arg(v / 1000) : QString::number(v); }

// One panel: a value axis on the left, its grid, and one line per series.
void paintPanel(QPainter *p, const QRectF &plot, const QList<InternetHistoryEntry> &entries, qint64 t0, qint64 t1,
                const QList<Series> &series, const QString &unit)
{
    const ThemeColors &theme = norvalinTheme();
    double max = 0;
    for (const Series &s : series) {
        for (const InternetHistoryEntry &e : entries) {
            if (const std::optional<double> v = s.value(e); v && std::isfinite(*v)) max = std::max(max, *v);
        }
    }
    const QList<double> ticks = valueAxisTicks(max);
    const double top = ticks.last();
    const auto yOf = [&](double v) { return plot.bottom() - v / top * plot.height(); };
    const auto xOf = [&](qint64 t) {
        return t1 > t0 ? plot.left() + double(t - t0) / double(t1 - t0) * plot.width() : plot.center().x();
    };
    QFont font = p->font();
    font.setPixelSize(11);
    p->setFont(font);
    const QFontMetricsF metrics(font);
    for (double v : ticks) {
        const qreal y = yOf(v);
        p->setPen(QPen(theme.outline, 1));
        p->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p->setPen(theme.muted);
        const QRectF label(0, y - metrics.height() / 2, plot.left() - 6, metrics.height());
        p->drawText(label, Qt::AlignRight | Qt::AlignVCenter, tickText(v));
    }
    p->setPen(theme.muted);
    p->drawText(QRectF(plot.left() + 4, plot.top() - metrics.height() - 2, plot.width(), metrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, unit);
    for (const Series &s : series) {
        QPainterPath path;
        bool open = false;
        int drawn = 0;
        QPointF lone;
        for (const InternetHistoryEntry &e : entries) {
            const std::optional<double> v = s.value(e);
            if (!v || !std::isfinite(*v)) {
                open = false; // a result without this figure breaks the line
                continue;
            }
            const QPointF pt(xOf(e.createdAt.toMSecsSinceEpoch()), yOf(*v));
            if (open) {
                path.lineTo(pt);
            } else {
                path.moveTo(pt);
            }
            open = true;
            lone = pt;
            ++drawn;
        }
        QPen pen(s.color, 2);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
        if (drawn == 1) {
            p->setBrush(s.color);
            p->drawEllipse(lone, 3, 3);
        }
    }
}

} // namespace

void InternetChart::paint(QPainter *painter)
{
    const QList<InternetHistoryEntry> &entries = m_trend.entries();
    if (entries.isEmpty() || width() < 120 || height() < 120) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    const ThemeColors &theme = norvalinTheme();
    const qint64 t0 = entries.first().createdAt.toMSecsSinceEpoch();
    const qint64 t1 = entries.last().createdAt.toMSecsSinceEpoch();

    const qreal left = 44, right = width() - 8, bottomAxis = 20, gap = 30, titleRoom = 16;
    const qreal usable = height() - bottomAxis - 2 * titleRoom - gap;
    const QRectF speeds(left, titleRoom, right - left, usable * 0.6);
    const QRectF latency(left, speeds.bottom() + gap + titleRoom, right - left, usable * 0.4);

    paintPanel(painter, speeds, entries, t0, t1,
               {{[](const InternetHistoryEntry &e) { return std::optional<double>(e.dlMbps); }, theme.primary},
                {[](const InternetHistoryEntry &e) { return std::optional<double>(e.ulMbps); }, theme.secondary}},
               QStringLiteral("Mbps"));
    paintPanel(painter, latency, entries, t0, t1, {{loadedLatencyMs, theme.warning}},
               QStringLiteral("ms under load"));

    // Dates under the lower panel, with a tick on both panels' bottom lines.
    const QFontMetricsF metrics(painter->font());
    const int maxTicks = std::max(1, int(latency.width() / 70));
    painter->setPen(theme.muted);
    for (const DateTick &tick : dateAxisTicks(t0, t1, maxTicks)) {
        const qreal x = t1 > t0 ? latency.left() + double(tick.msecs - t0) / double(t1 - t0) * latency.width()
                                : latency.center().x();
        painter->drawLine(QPointF(x, latency.bottom()), QPointF(x, latency.bottom() + 4));
        const qreal w = metrics.horizontalAdvance(tick.label);
        const qreal lx = std::clamp(x - w / 2, 0.0, width() - w);
        painter->drawText(QPointF(lx, latency.bottom() + 6 + metrics.ascent()), tick.label);
    }
}

} // namespace norvalin
