#include "core/norvalin_theme.h"

namespace norvalin {

const ThemeColors &norvalinTheme()
{
    static const ThemeColors colors;
    return colors;
}

} // namespace norvalin
