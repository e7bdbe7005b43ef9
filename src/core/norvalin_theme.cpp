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
    if (letter == QLatin1String("A")) return t.gradeA;
    if (letter == QLatin1String("B")) return t.gradeB;
    if (letter == QLatin1String("C")) return t.gradeC;
    if (letter == QLatin1String("D")) return t.gradeD;
    if (letter == QLatin1String("F")) return t.gradeF;
    return t.unrated;
}

} // namespace norvalin
