#pragma once
// Numbers as the screens show them, in the notation of the default locale (a decimal comma
// in German). Values that cannot be shown give "—". Not for JSON, CSV or logs.
#include <QLocale>
#include <QString>
#include <optional>

namespace norvalin {

// 2 decimals below 1, 1 decimal below 10, none from 10 on (by magnitude, chosen before
// rounding), then " ms". The figure and its unit are kept together by a no-break space
// (U+00A0), so that a sentence never wraps a unit alone onto its last line.
QString formatMs(std::optional<double> value);
// One decimal, then " Mbps" (after a no-break space, as above).
QString formatMbps(std::optional<double> value);
// The spaces of a figure with its unit as no-break spaces.
QString keptTogether(QString figureAndUnit);
// The number with `decimals` decimals in the default locale's notation ("0,46" in German),
// without group separators: measured figures read as they always have ("1235 ms").
QString localeNumber(double value, int decimals);
// The default locale as figures for people use it: its decimal sign, no group separators.
QLocale figureLocale();

} // namespace norvalin
