#pragma once
// The plots of how a test went: rate over time (download and upload in the theme's two
// colours) and latency over time (the idle band, each probe as a point, a marker where a
// phase starts), with their axes and units. Painted in C++ like the other charts.
#include "core/speed_series.h"

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

// A test's series as QML holds it.
class SpeedSeriesView {
    Q_GADGET
    QML_VALUE_TYPE(speedSeriesView)
    Q_PROPERTY(bool empty READ isEmpty CONSTANT)
    Q_PROPERTY(bool hasRate READ hasRate CONSTANT)
    Q_PROPERTY(bool hasLatency READ hasLatency CONSTANT)

public:
    SpeedSeriesView() = default;
    explicit SpeedSeriesView(SpeedSeries series) : m_series(std::move(series)) {}

    const SpeedSeries &series() const { return m_series; }
    bool isEmpty() const { return m_series.isEmpty(); }
    bool hasRate() const { return !m_series.download.isEmpty() || !m_series.upload.isEmpty(); }
    bool hasLatency() const { return !m_series.latency.isEmpty(); }
    bool operator==(const SpeedSeriesView &) const = default;

private:
    SpeedSeries m_series;
};

// The top of an axis for values up to max: 1, 2 or 5 times a power of ten, at least max
// (1 for nothing above zero).
double plotAxisTop(double max);

// What each plot says to a screen reader: "Download rose to 412 megabits per second, upload
// to 96 megabits per second" and "Latency rose from 12 to 180 milliseconds under load" (the
// idle median against the loaded one; "stayed at" when they read the same); nothing without
// the data.
QString ratePlotDescription(const SpeedSeries &series);
QString latencyPlotDescription(const SpeedSeries &series);

class SpeedPlot : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::SpeedSeriesView series READ series WRITE setSeries NOTIFY seriesChanged)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY seriesChanged)

public:
    enum class Kind { Rate, Latency };
    Q_ENUM(Kind)

    explicit SpeedPlot(QQuickItem *parent = nullptr);

    SpeedSeriesView series() const { return m_series; }
    void setSeries(const SpeedSeriesView &series);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QString accessibleText() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void seriesChanged();
    void kindChanged();

private:
    SpeedSeriesView m_series;
    Kind m_kind = Kind::Rate;
};

} // namespace norvalin
