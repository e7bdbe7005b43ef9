#include "core/formatting.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>

namespace norvalin {

namespace {

const QString kDash = QStringLiteral("\u2014");

bool showable(std::optional<double> value)
{
    return value && std::isfinite(*value);
}

} // namespace

QLocale figureLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

QString localeNumber(double value, int decimals) { return figureLocale().toString(value, 'f', decimals); }

QString keptTogether(QString figureAndUnit) { return figureAndUnit.replace(QLatin1Char(' '), QChar::Nbsp); }

QString formatMs(std::optional<double> value)
{
    if (!showable(value)) return kDash;
    const double magnitude = std::fabs(*value);
    const int decimals = magnitude < 1 ? 2 : magnitude < 10 ? 1 : 0;
    //: A latency; %1 is the number in the reader's own notation.
    return keptTogether(QCoreApplication::translate("Formatting", "%1 ms").arg(localeNumber(*value, decimals)));
}

QString formatMbps(std::optional<double> value)
{
    if (!showable(value)) return kDash;
    //: A speed; %1 is the number in the reader's own notation.
    return keptTogether(QCoreApplication::translate("Formatting", "%1 Mbps").arg(localeNumber(*value, 1)));
}

} // namespace norvalin
