#include "core/sparkline.h"

#include "core/spoken_figures.h"

#include "core/norvalin_theme.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace norvalin {

QList<QPointF> sparklinePoints(const QList<double> &values, qreal width, qreal height)
{
    QList<QPointF> points;
    if (!(width > 0) || !(height > 0)) return points;
    QList<double> kept;
    for (double v : values) {
        if (std::isfinite(v)) kept.append(v);
    }
    if (kept.size() < 2) return points;
    const auto [lo, hi] = std::minmax_element(kept.begin(), kept.end());
    const double min = *lo, max = *hi;
    const qsizetype n = kept.size();
    for (qsizetype i = 0; i < n; ++i) {
        const double a = max > min ? (kept[i] - min) / (max - min) : 0.5;
        points.append(QPointF(i * width / (n - 1), height - a * height));
    }
    return points;
}

Sparkline::Sparkline(QQuickItem *parent) : QQuickPaintedItem(parent), m_color(norvalinTheme().primary)
{
    setAntialiasing(true);
}

void Sparkline::setValues(const QList<double> &values)
{
    // Element by element: NaN never equals itself, so compare the bits' meaning instead.
    const bool same = values.size() == m_values.size() &&
                      std::equal(values.begin(), values.end(), m_values.begin(), [](double a, double b) {
                          return a == b || (std::isnan(a) && std::isnan(b));
                      });
    if (same) return;
    m_values = values;
    update();
    Q_EMIT valuesChanged();
    Q_EMIT accessibleTextChanged();
}

void Sparkline::setLabel(const QString &label)
{
    if (label == m_label) return;
    m_label = label;
    Q_EMIT accessibleTextChanged();
}

void Sparkline::setUnit(const QString &unit)
{
    if (unit == m_unit) return;
    m_unit = unit;
    Q_EMIT accessibleTextChanged();
}

QString Sparkline::accessibleText() const
{
    return spokenTrend(m_label, m_values, m_unit);
}

void Sparkline::setColor(const QColor &color)
{
    if (color == m_color) return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void Sparkline::paint(QPainter *painter)
{
    // The stroke is 2 wide: keep it inside the item at the top and bottom.
    const qreal inset = 1;
    QList<QPointF> points = sparklinePoints(m_values, width(), height() - 2 * inset);
    if (points.isEmpty()) return;
    for (QPointF &p : points) p.ry() += inset;
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(m_color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(points.constData(), int(points.size()));
}

} // namespace norvalin
