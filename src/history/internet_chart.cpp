#include "history/internet_chart.h"

#include "core/formatting.h"
#include "core/norvalin_theme.h"
#include "core/spoken_figures.h"

#include <QCoreApplication>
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

namespace {

// A piece of a date format: a day, month or year field ("dd", "MMMM", "yy") or the
// literal text between fields, quotes and all.
struct FormatPiece {
    QChar field; // 'd', 'M' or 'y'; null for literal text
    qsizetype width = 0;
    QString text;
    bool literalHasLetter = false; // a word such as "年" or a quoted "'г'"
};

QList<FormatPiece> splitDateFormat(const QString &format)
{
    QList<FormatPiece> pieces;
    const auto literal = [&pieces](const QString &text, bool letter) {
        if (pieces.isEmpty() || !pieces.last().field.isNull()) pieces.push_back({});
        pieces.last().text += text;
        pieces.last().literalHasLetter = pieces.last().literalHasLetter || letter;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            qsizetype end = i + 1;
            bool letter = false;
            while (end < format.size()) {
                if (format.at(end) == QLatin1Char('\'')) {
                    if (end + 1 < format.size() && format.at(end + 1) == QLatin1Char('\'')) {
                        end += 2; // a quote inside quotes
                        continue;
                    }
                    break;
                }
                letter = letter || format.at(end).isLetter();
                ++end;
            }
            end = std::min(end + 1, format.size());
            literal(format.mid(i, end - i), letter);
            i = end;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            qsizetype end = i;
            while (end < format.size() && format.at(end) == c) ++end;
            pieces.push_back({c, end - i, format.mid(i, end - i), false});
            i = end;
        } else {
            literal(QString(c), c.isLetter());
            ++i;
        }
    }
    return pieces;
}

// A word right behind a field belongs to it, as "日" does to the day in "d日".
bool isSuffixWord(const FormatPiece &piece)
{
    return piece.literalHasLetter && !piece.text.isEmpty() && !piece.text.at(0).isSpace();
}

} // namespace

QString dayMonthFormat(const QLocale &locale, bool abbreviatedMonth)
{
    QList<FormatPiece> pieces = splitDateFormat(locale.dateFormat(QLocale::LongFormat));
    const auto dropped = [](const FormatPiece &p) {
        return p.field == QLatin1Char('y') || (p.field == QLatin1Char('d') && p.width >= 3); // year, weekday
    };
    for (qsizetype i = 0; i < pieces.size();) {
        if (!dropped(pieces.at(i))) {
            ++i;
            continue;
        }
        const bool firstField = std::none_of(pieces.begin(), pieces.begin() + i,
                                             [](const FormatPiece &p) { return !p.field.isNull(); });
        const bool literalAfter = i + 1 < pieces.size() && pieces.at(i + 1).field.isNull();
        const bool literalBefore = i > 0 && pieces.at(i - 1).field.isNull();
        if (literalAfter && (firstField || pieces.at(i + 1).literalHasLetter)) {
            // What follows belongs to this field ("yyyy年", "yyyy 'г'.") or leads to the next one.
            pieces.remove(i, 2);
        } else if (literalBefore && !isSuffixWord(pieces.at(i - 1))) {
            pieces.remove(i - 1, 2); // what joins it to the field before (", yyyy", " 'de' yyyy")
            --i;
        } else {
            pieces.remove(i);
        }
    }
    QString format;
    for (const FormatPiece &p : std::as_const(pieces)) {
        const bool longMonth = p.field == QLatin1Char('M') && p.width >= 4;
        format += abbreviatedMonth && longMonth ? QStringLiteral("MMM") : p.text;
    }
    // A separator left at either end once the weekday or the year went ("MMMM d 'd'., ").
    const auto loose = [](QChar c) { return c.isSpace() || c == QLatin1Char(','); };
    qsizetype from = 0, to = format.size();
    while (from < to && loose(format.at(from))) ++from;
    while (to > from && loose(format.at(to - 1))) --to;
    return format.mid(from, to - from);
}

QList<DateTick> dateAxisTicks(qint64 fromMsecs, qint64 toMsecs, int maxTicks)
{
    QList<DateTick> ticks;
    if (toMsecs < fromMsecs || maxTicks < 1) return ticks;
    const QLocale locale;
    const QString format = dayMonthFormat(locale, true);
    const QDate first = QDateTime::fromMSecsSinceEpoch(fromMsecs).date();
    const QDate last = QDateTime::fromMSecsSinceEpoch(toMsecs).date();
    const qint64 days = first.daysTo(last) + 1;
    const qint64 every = std::max<qint64>(1, (days + maxTicks - 1) / maxTicks);
    for (QDate d = first; d <= last; d = d.addDays(every)) {
        const qint64 at = d.startOfDay().toMSecsSinceEpoch();
        if (at < fromMsecs) continue; // the first day began before the first result
        ticks.push_back({at, locale.toString(d, format)});
    }
    if (ticks.isEmpty()) ticks.push_back({fromMsecs, locale.toString(first, format)});
    return ticks;
}

InternetChart::InternetChart(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

QString internetChartDescription(const InternetTrend &trend)
{
    const QList<InternetHistoryEntry> &entries = trend.entries();
    if (entries.isEmpty()) return QCoreApplication::translate("InternetChart", "No internet results yet");
    QList<double> down, up, loaded;
    for (const InternetHistoryEntry &e : entries) {
        down << e.dlMbps;
        up << e.ulMbps;
        loaded << loadedLatencyMs(e).value_or(std::nan(""));
    }
    const QLocale locale;
    const QString dayFormat = dayMonthFormat(locale, false);
    const auto day = [&](const QDateTime &at) { return locale.toString(at.date(), dayFormat); };
    const QString first = day(entries.first().createdAt);
    const QString last = day(entries.last().createdAt);
    const int count = int(entries.size());
    //: The start of what a screen reader says about the internet chart; %1 is the day of all results ("4 March").
    QString text = first == last ? QCoreApplication::translate("InternetChart", "%n internet results, %1", "", count).arg(first)
                                 //: %1 and %2 are the days of the oldest and the newest result ("4 March").
                                 : QCoreApplication::translate("InternetChart", "%n internet results from %1 to %2", "", count)
                                       .arg(first, last);
    // One sentence per series, each whole; they follow each other as separate sentences.
    const QStringList sentences{
        text,
        spokenTrend(QCoreApplication::translate("InternetChart", "Download"), down, QStringLiteral("Mbps")),
        spokenTrend(QCoreApplication::translate("InternetChart", "Upload"), up, QStringLiteral("Mbps")),
        spokenTrend(QCoreApplication::translate("InternetChart", "Latency under load"), loaded, QStringLiteral("ms")),
    };
    return sentences.join(QStringLiteral(". "));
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

// Axis figures in the user's locale ("0.5" here, "0,5" in German).
QString tickText(double v)
{
    const QLocale locale = figureLocale();
    //: An axis figure in thousands: "1.5k" for 1500 Mbps.
    return v >= 1000 ? QCoreApplication::translate("InternetChart", "%1k").arg(locale.toString(v / 1000))
                     : locale.toString(v);
}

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
    //: The unit over the chart's lower panel: the round trip while the connection was busy.
    const QString latencyUnit = tr("ms under load");
    paintPanel(painter, latency, entries, t0, t1, {{loadedLatencyMs, theme.warning}}, latencyUnit);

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
