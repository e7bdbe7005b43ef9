#pragma once
// The internet results over time: download and upload in one panel, latency under load
// below it, each with a value axis, and dates along the bottom.
#include "history/history_screen.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

// Round steps from 0 up to at least max (1, 2 or 5 times a power of ten), at most about
// five of them; {0, 1} when max is not positive.
QList<double> valueAxisTicks(double max);

// A day and month without the year or the weekday, in the order and with the words of the
// locale's long date: "d MMMM" in C, "MMMM d" in American English, "d. MMMM" in German;
// with the month abbreviated ("d MMM") for an axis.
QString dayMonthFormat(const QLocale &locale, bool abbreviatedMonth);

struct DateTick {
    qint64 msecs = 0; // local midnight of the day
    QString label;    // "7 Jan", in the order of the default locale
};
// Local midnights between from and to (in ms since the epoch), every day or every few
// days so that at most maxTicks are given.
QList<DateTick> dateAxisTicks(qint64 fromMsecs, qint64 toMsecs, int maxTicks);

// The chart in words: how many results over which days, then download, upload and latency
// under load from the oldest to the newest result. "No internet results yet" when empty.
QString internetChartDescription(const InternetTrend &trend);

class InternetChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::InternetTrend trend READ trend WRITE setTrend NOTIFY trendChanged)
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY trendChanged)

public:
    explicit InternetChart(QQuickItem *parent = nullptr);

    InternetTrend trend() const { return m_trend; }
    void setTrend(const InternetTrend &trend);
    QString accessibleText() const { return internetChartDescription(m_trend); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void trendChanged();

private:
    InternetTrend m_trend;
};

} // namespace norvalin
