#include "core/norvalin_theme.h"

namespace norvalin {

const ThemeColors &norvalinTheme()
{
    static const ThemeColors colors;
    return colors;
}

QColor gradeColor(const QString &letter)
{
    const ThemeColors &t = norvalinTheme();
    if (letter == QLatin1String("A") || letter == QLatin1String("B")) return t.primary;
    if (letter == QLatin1String("C") || letter == QLatin1String("D") || letter == QLatin1String("F")) return t.secondary;
    return t.unrated;
}

} // namespace norvalin
