#pragma once
// The round throughput dial: a 240° arc from lower left to lower right on a logarithmic
// scale, a violet-to-cyan value arc with a glow, a needle and a hub. A new value is
// approached over 400 ms with an ease-out curve.
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

inline constexpr double kGaugeStartDeg = 135;
inline constexpr double kGaugeSweepDeg = 240;

// ln(v + 1) / ln(max + 1) with v limited to 0..max, limited to 0..1; 0 when it cannot be
// computed.
double gaugeFraction(double value, double max);

struct GaugeGeometry {
    QPointF centre;
    double radius = 0;
    bool drawable = false;
};
// The centre of the box and half its smaller side less 14, at least 16.
GaugeGeometry gaugeGeometry(double width, double height);
// The point on the circle at an angle measured clockwise from +x, y pointing down.
QPointF gaugePoint(const GaugeGeometry &g, double degrees);

class RadialGauge : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double max READ max WRITE setMax NOTIFY maxChanged)
    Q_PROPERTY(double shownValue READ shownValue NOTIFY shownValueChanged)
    // Room on every side of the dial's box for the glow, which the item's edge would cut
    // off otherwise: the item is that much larger than the dial it draws.
    Q_PROPERTY(double bleed READ bleed WRITE setBleed NOTIFY bleedChanged)
    // What the dial measures ("Download"), the start of what a screen reader says of it.
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    // "Download 412 megabits per second": the value it is heading for, in words.
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY accessibleTextChanged)
    // False while the test measures no rate yet (its ping): the dial then says "Ping:
    // measuring" rather than a rate of 0.
    Q_PROPERTY(bool measuring READ measuring WRITE setMeasuring NOTIFY accessibleTextChanged)

public:
    explicit RadialGauge(QQuickItem *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    double max() const { return m_max; }
    void setMax(double max);
    double shownValue() const { return m_shown; }
    double bleed() const { return m_bleed; }
    void setBleed(double bleed);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString accessibleText() const;
    bool measuring() const { return m_measuring; }
    void setMeasuring(bool measuring);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void valueChanged();
    void maxChanged();
    void shownValueChanged();
    void bleedChanged();
    void labelChanged();
    void accessibleTextChanged();

private:
    void show(double value);

    double m_value = 0;
    double m_max = 1000;
    double m_shown = 0;
    double m_bleed = 0;
    QString m_label;
    bool m_hasValue = false;
    bool m_measuring = true;
    QVariantAnimation m_animation;
};

} // namespace norvalin
