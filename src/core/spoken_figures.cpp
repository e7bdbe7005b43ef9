#include "core/spoken_figures.h"

#include "core/formatting.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>

namespace norvalin {

namespace {

QString tr_(const char *text) { return QCoreApplication::translate("SpokenFigures", text); }

QString spokenNumber(double value)
{
    const double magnitude = std::fabs(value);
    const int decimals = magnitude < 1 ? 2 : magnitude < 10 ? 1 : 0;
    const QLocale locale;
    QString text = localeNumber(value, decimals);
    // "2.50" reads as "2.5"; "0.00" as "0".
    const QString point = locale.decimalPoint();
    if (decimals > 0 && text.contains(point)) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(point)) text.chop(point.size());
    }
    if (text == QLatin1String("-0") || text == locale.negativeSign() + locale.zeroDigit()) text = locale.zeroDigit();
    return text;
}

// The number with its unit spelt out; "1" takes the singular.
QString withUnit(const QString &number, const QString &unit)
{
    const bool one = number == QLocale().toString(1);
    if (unit == QLatin1String("Mbps"))
        return (one ? tr_(QT_TRANSLATE_NOOP("SpokenFigures", "%1 megabit per second"))
                    : tr_(QT_TRANSLATE_NOOP("SpokenFigures", "%1 megabits per second")))
            .arg(number);
    if (unit == QLatin1String("ms"))
        return (one ? tr_(QT_TRANSLATE_NOOP("SpokenFigures", "%1 millisecond"))
                    : tr_(QT_TRANSLATE_NOOP("SpokenFigures", "%1 milliseconds")))
            .arg(number);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

} // namespace

QString spokenQuantity(double value, const QString &unit)
{
    if (!std::isfinite(value)) return {};
    return withUnit(spokenNumber(value), unit);
}

QString spokenTrend(const QString &label, const QList<double> &values, const QString &unit)
{
    QList<double> finite;
    for (double v : values) {
        if (std::isfinite(v)) finite << v;
    }
    const bool labelled = !label.isEmpty();
    if (finite.isEmpty()) {
        //: %1 names the series, e.g. "Latency".
        return labelled ? QCoreApplication::translate("SpokenFigures", "%1: no results yet").arg(label)
                        : QCoreApplication::translate("SpokenFigures", "No results yet");
    }
    if (finite.size() == 1) {
        const QString quantity = spokenQuantity(finite.first(), unit);
        //: A series with a single value: %1 names the series, %2 is the value with its unit.
        return labelled ? QCoreApplication::translate("SpokenFigures", "%1 %2").arg(label, quantity) : quantity;
    }
    const QString first = spokenNumber(finite.first());
    const QString last = spokenNumber(finite.last());
    if (first == last) {
        //: %1 names the series, %2 is the value with its unit.
        return labelled ? QCoreApplication::translate("SpokenFigures", "%1 stayed at %2").arg(label, withUnit(first, unit))
                        : QCoreApplication::translate("SpokenFigures", "Stayed at %1").arg(withUnit(first, unit));
    }
    const QString end = withUnit(last, unit);
    if (finite.last() > finite.first()) {
        //: %1 names the series, %2 is the first number, %3 the last one with its unit.
        return labelled ? QCoreApplication::translate("SpokenFigures", "%1 rose from %2 to %3").arg(label, first, end)
                        : QCoreApplication::translate("SpokenFigures", "Rose from %1 to %2").arg(first, end);
    }
    //: %1 names the series, %2 is the first number, %3 the last one with its unit.
    return labelled ? QCoreApplication::translate("SpokenFigures", "%1 fell from %2 to %3").arg(label, first, end)
                    : QCoreApplication::translate("SpokenFigures", "Fell from %1 to %2").arg(first, end);
}

} // namespace norvalin
