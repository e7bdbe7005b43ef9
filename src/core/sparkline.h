#pragma once
// A small trend line: one accent-coloured polyline across the item, lowest value at the
// bottom, highest at the top. Values that are not finite are left out.
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

// The points of the line for a width and height; empty when nothing is to be drawn
// (no area, or fewer than two finite values).
QList<QPointF> sparklinePoints(const QList<double> &values, qreal width, qreal height);

class Sparkline : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<double> values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit Sparkline(QQuickItem *parent = nullptr);

    QList<double> values() const { return m_values; }
    void setValues(const QList<double> &values);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void valuesChanged();
    void colorChanged();

private:
    QList<double> m_values;
    QColor m_color;
};

} // namespace norvalin
