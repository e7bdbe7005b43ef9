#include "client/radial_gauge.h"

#include "core/spoken_figures.h"

#include "core/norvalin_theme.h"

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace norvalin {

namespace {

constexpr double kTrackWidth = 14;
constexpr double kGlowWidth = 22;
constexpr double kGlowSigma = 10;
const QColor kTrackColor(0xFF1E293B);

// Three box blurs in a row come close to a Gaussian of the given sigma.
void blurAlpha(QImage &image, double sigma)
{
    const int w = image.width(), h = image.height();
    const int box = std::max(1, int(std::lround(std::sqrt(12 * sigma * sigma / 3 + 1))));
    const int r = box / 2;
    std::vector<QRgb> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto px = [&](int i) -> QRgb & {
                return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(o))[i]
                                  : reinterpret_cast<QRgb *>(image.scanLine(i))[o];
            };
            for (int i = 0; i < inner; ++i) line[i] = px(i);
            int sum[4] = {0, 0, 0, 0};
            auto add = [&](int i, int sign) {
                if (i < 0 || i >= inner) return;
                const QRgb c = line[i];
                sum[0] += sign * qAlpha(c); sum[1] += sign * qRed(c);
                sum[2] += sign * qGreen(c); sum[3] += sign * qBlue(c);
            };
            for (int i = -r; i <= r; ++i) add(i, 1);
            const int n = 2 * r + 1;
            for (int i = 0; i < inner; ++i) {
                px(i) = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
                add(i - r, -1);
                add(i + r + 1, 1);
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

} // namespace

double gaugeFraction(double value, double max)
{
    if (!std::isfinite(value) || !std::isfinite(max) || max <= 0) return 0;
    const double v = std::clamp(value, 0.0, max);
    const double f = std::log(v + 1) / std::log(max + 1);
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0;
}

GaugeGeometry gaugeGeometry(double width, double height)
{
    GaugeGeometry g;
    if (!(width > 0) || !(height > 0)) return g;
    g.centre = QPointF(width / 2, height / 2);
    g.radius = std::max(16.0, std::min(width, height) / 2 - 14);
    g.drawable = true;
    return g;
}

QPointF gaugePoint(const GaugeGeometry &g, double degrees)
{
    const double rad = degrees * M_PI / 180;
    return g.centre + QPointF(g.radius * std::cos(rad), g.radius * std::sin(rad));
}

RadialGauge::RadialGauge(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_animation.setDuration(400);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { show(v.toDouble()); });
}

void RadialGauge::setValue(double value)
{
    if (m_hasValue && value == m_value) return;
    m_value = value;
    Q_EMIT valueChanged();
    Q_EMIT accessibleTextChanged();
    if (!m_hasValue) {
        m_hasValue = true;
        show(value);
        return;
    }
    m_animation.stop();
    m_animation.setStartValue(m_shown);
    m_animation.setEndValue(value);
    m_animation.start();
}

void RadialGauge::setLabel(const QString &label)
{
    if (label == m_label) return;
    m_label = label;
    Q_EMIT labelChanged();
    Q_EMIT accessibleTextChanged();
}

void RadialGauge::setMeasuring(bool measuring)
{
    if (measuring == m_measuring) return;
    m_measuring = measuring;
    Q_EMIT accessibleTextChanged();
}

QString RadialGauge::accessibleText() const
{
    if (!m_measuring) {
        //: The gauge read aloud before its first figure; %1 names it ("Download").
        return m_label.isEmpty() ? QCoreApplication::translate("RadialGauge", "Measuring")
                                 : QCoreApplication::translate("RadialGauge", "%1: measuring").arg(m_label);
    }
    const QString amount = spokenQuantity(m_value, QStringLiteral("Mbps"));
    //: The gauge read aloud: %1 names it ("Download"), %2 is the figure with its unit.
    return m_label.isEmpty() ? amount : QCoreApplication::translate("RadialGauge", "%1 %2").arg(m_label, amount);
}

void RadialGauge::setMax(double max)
{
    if (max == m_max) return;
    m_max = max;
    update();
    Q_EMIT maxChanged();
}

void RadialGauge::show(double value)
{
    if (value == m_shown) return;
    m_shown = value;
    update();
    Q_EMIT shownValueChanged();
}

void RadialGauge::setBleed(double bleed)
{
    if (bleed == m_bleed) return;
    m_bleed = bleed;
    update();
    Q_EMIT bleedChanged();
}

void RadialGauge::paint(QPainter *painter)
{
    const GaugeGeometry g = gaugeGeometry(width() - 2 * m_bleed, height() - 2 * m_bleed);
    if (!g.drawable) return;
    painter->translate(m_bleed, m_bleed);
    const double f = gaugeFraction(m_shown, m_max);
    const double sweep = f * kGaugeSweepDeg;
    const QRectF square(g.centre.x() - g.radius, g.centre.y() - g.radius, 2 * g.radius, 2 * g.radius);
    // QPainter counts angles counter-clockwise in sixteenths: clockwise degrees are negated.
    const auto arc = [&](QPainter *p, double width, const QBrush &brush, double from, double span, QPointF offset) {
        QPen pen(brush, width);
        pen.setCapStyle(Qt::RoundCap);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawArc(square.translated(offset), int(std::lround(-from * 16)), int(std::lround(-span * 16)));
    };
    QLinearGradient gradient(square.left(), 0, square.right(), 0);
    gradient.setColorAt(0, norvalinTheme().secondary);
    gradient.setColorAt(1, norvalinTheme().primary);

    painter->setRenderHint(QPainter::Antialiasing, true);
    arc(painter, kTrackWidth, kTrackColor, kGaugeStartDeg, kGaugeSweepDeg, {});
    if (sweep > 0) {
        // The glow: the wide arc drawn apart, blurred, then laid under the value arc.
        const int margin = int(std::ceil(3 * kGlowSigma + kGlowWidth));
        QImage glow(int(std::ceil(width())) + 2 * margin, int(std::ceil(height())) + 2 * margin,
                    QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        {
            QPainter gp(&glow);
            gp.setRenderHint(QPainter::Antialiasing, true);
            QLinearGradient shifted(square.left() + margin, 0, square.right() + margin, 0);
            shifted.setStops(gradient.stops());
            gp.setPen(Qt::NoPen);
            QPen pen(QBrush(shifted), kGlowWidth);
            pen.setCapStyle(Qt::RoundCap);
            gp.setPen(pen);
            gp.drawArc(square.translated(margin, margin), int(std::lround(-kGaugeStartDeg * 16)),
                       int(std::lround(-sweep * 16)));
        }
        blurAlpha(glow, kGlowSigma);
        painter->drawImage(QPointF(-margin, -margin), glow);
        arc(painter, kTrackWidth, QBrush(gradient), kGaugeStartDeg, sweep, {});
    }
    QPen needle(norvalinTheme().onSurface, 3);
    needle.setCapStyle(Qt::RoundCap);
    painter->setPen(needle);
    painter->drawLine(g.centre, gaugePoint(g, kGaugeStartDeg + sweep));
    painter->setPen(Qt::NoPen);
    painter->setBrush(norvalinTheme().onSurface);
    painter->drawEllipse(g.centre, 6, 6);
}

} // namespace norvalin
