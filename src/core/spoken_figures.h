#pragma once
// What a drawn figure says to a screen reader: its numbers in words ("412 megabits per
// second"), and a series as where it went ("Latency rose from 12 to 180 milliseconds").
#include <QList>
#include <QString>

namespace norvalin {

// The number as the screens round it (2 decimals below 1, 1 below 10, none from 10 on),
// then the unit spelt out: "Mbps" is "megabits per second", "ms" "milliseconds" (singular
// for exactly 1); any other unit is kept as given. Empty for a value that is not finite.
QString spokenQuantity(double value, const QString &unit);

// "<label> rose from A to B <unit>", "fell from", "stayed at A <unit>" when the two ends
// read the same, "<label> A <unit>" for one value and "<label>: no results yet" for none.
// Values that are not finite are left out; without a label the sentence starts with the
// verb ("Rose from ...").
QString spokenTrend(const QString &label, const QList<double> &values, const QString &unit);

} // namespace norvalin
