// Every pairing of a text colour with the colour behind it, as the pages draw them, against
// the WCAG 2 contrast minimum: 4.5:1 for body text, 3:1 for large text (18 pt, or 14 pt
// bold) and for the focus ring, which is not text but must stand out from what it circles.
#include "core/norvalin_theme.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

using namespace norvalin;

namespace {

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour laid over another at an opacity, as Qt.rgba(..., alpha) over a card is drawn.
QColor over(const QColor &top, double alpha, const QColor &below)
{
    return QColor::fromRgbF(float(top.redF() * alpha + below.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + below.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + below.blueF() * (1 - alpha)));
}

} // namespace

TEST(Contrast, RatioMatchesTheReferenceValues)
{
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    // #777777 on white is the usual example of just failing body text.
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

TEST(Contrast, ThemePairsMeetTheMinimum)
{
    const ThemeColors &t = norvalinTheme();
    constexpr double body = 4.5, large = 3.0;
    struct Pair {
        const char *where;
        QColor text;
        QColor behind;
        double minimum;
    };
    const QColor footMessage = t.surface.lighter(150);
    const QColor hoveredCard = t.surface.lighter(112);
    const Pair pairs[] = {
        {"text on a page", t.onSurface, t.background, body},
        {"text on a card", t.onSurface, t.surface, body},
        {"text on a hovered card", t.onSurface, hoveredCard, body},
        {"secondary text on a page", t.muted, t.background, body},
        {"secondary text on a card", t.muted, t.surface, body},
        {"secondary text on a hovered card", t.muted, hoveredCard, body},
        {"accent text (figures, quiet buttons) on a page", t.primary, t.background, body},
        {"accent text on a card", t.primary, t.surface, body},
        {"a button's label on the accent", t.background, t.primary, body},
        {"a selected chip's label", t.background, t.primary, body},
        {"an error on a page", t.error, t.background, body},
        {"an error on a card", t.error, t.surface, body},
        {"success on a page", t.success, t.background, body},
        {"a warning on a page", t.warning, t.background, body},
        {"a warning on a card", t.warning, t.surface, body},
        {"an unrated word on a card", t.unrated, t.surface, body},
        {"a foot message", t.onSurface, footMessage, body},
        {"an alert's title", t.onSurface, t.alertSurface, body},
        {"an alert's paragraph", t.onAlert, t.alertSurface, body},
        {"'Testing now' on its violet pill", t.onSurface, over(t.secondary, 0.22, t.surface), body},
        {"a violet grade letter (30 px bold)", t.secondary, over(t.secondary, 0.12, t.surface), large},
        {"an accent grade letter (30 px bold)", t.primary, over(t.primary, 0.12, t.surface), large},
        {"an unrated grade letter (30 px bold)", t.unrated, over(t.unrated, 0.12, t.surface), large},
        {"the focus ring on a page", t.focusRing, t.background, large},
        {"the focus ring on a card", t.focusRing, t.surface, large},
    };
    for (const Pair &p : pairs) {
        EXPECT_GE(contrastRatio(p.text, p.behind), p.minimum)
            << p.where << ": " << p.text.name().toStdString() << " on " << p.behind.name().toStdString();
    }
}

TEST(FontScale, FollowsTheDesktopsSizeWithinBounds)
{
    struct Case {
        qreal pointSize;
        qreal scale;
    };
    const Case cases[] = {
        {kDesignPointSize, 1.0}, {kDesignPointSize * 1.5, 1.5}, {kDesignPointSize / 2, 0.75}, {100, 3.0},
        {-1, 1.0},  // a font given in pixels has no point size
        {std::nan(""), 1.0},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(fontScaleFor(c.pointSize), c.scale) << c.pointSize;
    }
}
