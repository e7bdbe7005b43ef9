#include "core/norvalin_theme.h"

#include <QFont>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace norvalin {

const ThemeColors &norvalinTheme()
{
    static const ThemeColors colors;
    return colors;
}

qreal fontScaleFor(qreal pointSize)
{
    if (!(pointSize > 0) || !std::isfinite(pointSize)) return 1;
    return std::clamp(pointSize / kDesignPointSize, 0.75, 3.0);
}

qreal NorvalinTheme::fontScale() const
{
    return fontScaleFor(QGuiApplication::font().pointSizeF());
}

int NorvalinTheme::fontPx(int designPixels) const
{
    return std::max(1, int(std::lround(designPixels * fontScale())));
}

QColor gradeColor(const QString &letter)
{
    const ThemeColors &t = norvalinTheme();
    if (letter == QLatin1String("A") || letter == QLatin1String("B")) return t.primary;
    if (letter == QLatin1String("C") || letter == QLatin1String("D") || letter == QLatin1String("F")) return t.secondary;
    return t.unrated;
}

} // namespace norvalin
