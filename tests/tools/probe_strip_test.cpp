#include "tools/ping/probe_strip.h"

#include "core/norvalin_theme.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace norvalin::test {
namespace {

PingSample sample(int seq, PingOutcome outcome) { return PingSample{seq, outcome, std::nullopt}; }

QImage rendered(QSize size, const QList<PingSample> &samples)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintProbeStrip(painter, QSizeF(size), samples, ProbeStripPainter::kSlots);
    painter.end();
    return image;
}

TEST(ProbeStrip, MarksBySlotAndOutcome)
{
    const ThemeColors &theme = norvalinTheme();
    const QList<PingSample> samples{sample(1, PingOutcome::connected), sample(2, PingOutcome::refused),
                                    sample(3, PingOutcome::timeout),   sample(4, PingOutcome::unreachable),
                                    sample(5, PingOutcome::dnsFailure), sample(6, PingOutcome::permissionDenied)};
    // 600 wide: slots of 10, marks of 9 with a gap of 1, hard edges.
    const QImage wide = rendered(QSize(600, 14), samples);
    const struct {
        int x;
        QColor color;
    } wideCases[] = {
        {0, theme.primary},  {8, theme.primary},   {9, probeStripBackground()}, {10, theme.primary},
        {25, theme.error},   {30, theme.warning},  {45, theme.warning},         {55, theme.warning},
        {59, probeStripBackground()}, {65, probeStripBackground()}, {300, probeStripBackground()},
    };
    for (const auto &c : wideCases) {
        EXPECT_EQ(wide.pixelColor(c.x, 7), c.color) << "x=" << c.x;
        EXPECT_EQ(wide.pixelColor(c.x, 13), c.color) << "full height at x=" << c.x;
    }
    // The band has rounded corners: its very corner pixel is not fully covered.
    EXPECT_LT(rendered(QSize(600, 14), {}).pixelColor(0, 0).alpha(), 255);

    // 120 wide: slots of 2 are too narrow for a gap, the marks touch.
    const QImage narrow = rendered(QSize(120, 14), samples);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(narrow.pixelColor(x, 7), theme.primary) << x;
    EXPECT_EQ(narrow.pixelColor(4, 7), theme.error);
    EXPECT_EQ(narrow.pixelColor(5, 7), theme.error);
    EXPECT_EQ(narrow.pixelColor(6, 7), theme.warning);
    EXPECT_EQ(narrow.pixelColor(12, 7), probeStripBackground());

    // More samples than slots: only the first 60 are drawn, none past the right edge.
    QList<PingSample> many;
    for (int i = 1; i <= 70; ++i) many.append(sample(i, i <= 60 ? PingOutcome::connected : PingOutcome::timeout));
    const QImage full = rendered(QSize(600, 14), many);
    EXPECT_EQ(full.pixelColor(595, 7), theme.primary);

    // No area, nothing painted.
    QImage untouched(QSize(10, 10), QImage::Format_ARGB32);
    untouched.fill(Qt::transparent);
    QPainter painter(&untouched);
    paintProbeStrip(painter, QSizeF(0, 10), samples, ProbeStripPainter::kSlots);
    paintProbeStrip(painter, QSizeF(10, -1), samples, ProbeStripPainter::kSlots);
    painter.end();
    EXPECT_EQ(untouched.pixelColor(5, 5).alpha(), 0);
}

TEST(ProbeStrip, RepaintsOnlyForANewCountOrANewestProbe)
{
    const QList<PingSample> a{sample(1, PingOutcome::connected), sample(2, PingOutcome::timeout)};
    const QList<PingSample> sameNewest{sample(1, PingOutcome::timeout), sample(2, PingOutcome::timeout)};
    const QList<PingSample> slid{sample(2, PingOutcome::timeout), sample(3, PingOutcome::connected)};
    EXPECT_FALSE(probeStripNeedsRepaint({}, {}));
    EXPECT_TRUE(probeStripNeedsRepaint({}, a));
    EXPECT_TRUE(probeStripNeedsRepaint(a, {}));
    EXPECT_TRUE(probeStripNeedsRepaint(a, a.mid(0, 1)));
    EXPECT_FALSE(probeStripNeedsRepaint(a, sameNewest));
    EXPECT_TRUE(probeStripNeedsRepaint(a, slid)); // a full window that moved on

    ProbeStripPainter strip;
    int changes = 0;
    QObject::connect(&strip, &ProbeStripPainter::samplesChanged, [&] { ++changes; });
    strip.setSamplesVariant(QVariant::fromValue(a));
    strip.setSamplesVariant(QVariant::fromValue(a));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(strip.samples().size(), 2);
    strip.setSamplesVariant(QVariant::fromValue(slid));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(strip.samples().last().seq, 3);
}

} // namespace
} // namespace norvalin::test
