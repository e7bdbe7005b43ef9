#include "core/spoken_figures.h"

#include <cmath>

namespace norvalin {

namespace {

QString spokenNumber(double value)
{
    const double magnitude = std::fabs(value);
    const int decimals = magnitude < 1 ? 2 : magnitude < 10 ? 1 : 0;
    QString text = QString::number(value, 'f', decimals);
    // "2.50" reads as "2.5"; "0.00" as "0".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

QString unitWords(const QString &number, const QString &unit)
{
    const bool one = number == QLatin1String("1");
    if (unit == QLatin1String("Mbps")) return one ? QStringLiteral("megabit per second") : QStringLiteral("megabits per second");
    if (unit == QLatin1String("ms")) return one ? QStringLiteral("millisecond") : QStringLiteral("milliseconds");
    return unit;
}

QString withUnit(const QString &number, const QString &unit)
{
    const QString words = unitWords(number, unit);
    return words.isEmpty() ? number : number + QLatin1Char(' ') + words;
}

// "Latency rose" with a label, "Rose" without.
QString sentence(const QString &label, const QString &rest)
{
    if (label.isEmpty()) return rest.left(1).toUpper() + rest.mid(1);
    return label + QLatin1Char(' ') + rest;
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
    if (finite.isEmpty()) {
        return label.isEmpty() ? QStringLiteral("No results yet") : label + QStringLiteral(": no results yet");
    }
    if (finite.size() == 1) return sentence(label, spokenQuantity(finite.first(), unit));
    const QString first = spokenNumber(finite.first());
    const QString last = spokenNumber(finite.last());
    if (first == last) return sentence(label, QStringLiteral("stayed at ") + withUnit(first, unit));
    const QString verb = finite.last() > finite.first() ? QStringLiteral("rose") : QStringLiteral("fell");
    return sentence(label, verb + QStringLiteral(" from ") + first + QStringLiteral(" to ") + withUnit(last, unit));
}

} // namespace norvalin
