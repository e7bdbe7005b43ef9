#pragma once
// A small trend line: one accent-coloured polyline across the item, lowest value at the
// bottom, highest at the top. Values that are not finite are left out.
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>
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
    // What the line follows ("Latency") and its unit as shown ("ms", "Mbps"): with them a
    // screen reader hears "Latency rose from 12 to 180 milliseconds".
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY accessibleTextChanged)
    Q_PROPERTY(QString unit READ unit WRITE setUnit NOTIFY accessibleTextChanged)
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY accessibleTextChanged)

public:
    explicit Sparkline(QQuickItem *parent = nullptr);

    QList<double> values() const { return m_values; }
    void setValues(const QList<double> &values);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString unit() const { return m_unit; }
    void setUnit(const QString &unit);
    QString accessibleText() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void valuesChanged();
    void colorChanged();
    void accessibleTextChanged();

private:
    QList<double> m_values;
    QColor m_color;
    QString m_label;
    QString m_unit;
};

} // namespace norvalin
