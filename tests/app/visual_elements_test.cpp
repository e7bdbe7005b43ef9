// The painted pieces: the gauge's scale, geometry and animation, the trend line's points,
// and what a link chip shows and reads out.
#include "client/radial_gauge.h"
#include "core/link_chip.h"
#include "core/sparkline.h"
#include "support/async.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace norvalin;
using namespace std::chrono_literals;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(RadialGauge, LogarithmicScale)
{
    struct Case {
        double value, max, fraction;
    } cases[] = {
        {0, 1000, 0}, {1, 1000, 0.1003}, {10, 1000, 0.3471}, {100, 1000, 0.6681}, {1000, 1000, 1},
        {2000, 1000, 1}, {-5, 1000, 0}, {kNaN, 1000, 0}, {kInf, 1000, 0}, {10, 0, 0}, {10, -1, 0},
    };
    for (const Case &c : cases) EXPECT_NEAR(gaugeFraction(c.value, c.max), c.fraction, 1e-4) << c.value << "/" << c.max;
}

TEST(RadialGauge, GeometryAndAngles)
{
    EXPECT_FALSE(gaugeGeometry(0, 190).drawable);
    EXPECT_FALSE(gaugeGeometry(260, -1).drawable);
    const GaugeGeometry g = gaugeGeometry(260, 190);
    ASSERT_TRUE(g.drawable);
    EXPECT_EQ(g.centre, QPointF(130, 95));
    EXPECT_DOUBLE_EQ(g.radius, 81);
    EXPECT_DOUBLE_EQ(gaugeGeometry(20, 20).radius, 16);
    // 135° is lower left and the end of the sweep (15°) lower right, with y pointing down.
    const QPointF start = gaugePoint(g, kGaugeStartDeg);
    const QPointF end = gaugePoint(g, kGaugeStartDeg + kGaugeSweepDeg);
    EXPECT_LT(start.x(), g.centre.x());
    EXPECT_GT(start.y(), g.centre.y());
    EXPECT_GT(end.x(), g.centre.x());
    EXPECT_GT(end.y(), g.centre.y());
    EXPECT_NEAR(gaugePoint(g, 270).y(), g.centre.y() - g.radius, 1e-9); // the top of the dial
}

TEST(RadialGauge, FirstValueAtOnceThenEasesOverFourHundredMs)
{
    RadialGauge gauge;
    gauge.setValue(100);
    EXPECT_EQ(gauge.shownValue(), 100);
    gauge.setValue(500);
    EXPECT_EQ(gauge.shownValue(), 100);
    QTest::qWait(120);
    const double partway = gauge.shownValue();
    EXPECT_GT(partway, 100);
    EXPECT_LE(partway, 500);
    EXPECT_TRUE(norvalin::test::waitUntil([&] { return gauge.shownValue() == 500; }, 2s));
}

TEST(RadialGauge, PaintsEmptyAndFullScaleWithoutTrouble)
{
    for (double value : {-10.0, 0.0, 2000.0, kNaN}) {
        RadialGauge gauge;
        gauge.setSize(QSizeF(260, 190));
        gauge.setValue(value);
        QImage image(260, 190, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        gauge.paint(&painter);
        painter.end();
        // The value arc starts at the lower left; it is coloured only when there is a value.
        const QColor atStart = image.pixelColor(gaugePoint(gaugeGeometry(260, 190), 140).toPoint());
        if (value > 0) {
            EXPECT_GT(atStart.blue(), 150) << value;
        } else {
            EXPECT_LT(atStart.blue(), 100) << value; // the dark track only
        }
    }
}

// The glow reaches past the dial's box; with room around it nothing is cut at the edge.
TEST(RadialGauge, GlowFitsInsideTheBleed)
{
    const auto topRowAlpha = [](double bleed) {
        RadialGauge gauge;
        gauge.setBleed(bleed);
        gauge.setSize(QSizeF(260 + 2 * bleed, 190 + 2 * bleed));
        gauge.setValue(1000);
        QImage image(gauge.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        gauge.paint(&painter);
        painter.end();
        int most = 0;
        for (int x = 0; x < image.width(); ++x) most = std::max(most, qAlpha(image.pixel(x, 0)));
        return most;
    };
    EXPECT_GT(topRowAlpha(0), 0) << "without room the glow runs into the edge";
    EXPECT_EQ(topRowAlpha(44), 0);
}

TEST(Sparkline, Points)
{
    EXPECT_TRUE(sparklinePoints({7}, 100, 32).isEmpty());
    EXPECT_TRUE(sparklinePoints({1, 2}, 0, 32).isEmpty());
    EXPECT_TRUE(sparklinePoints({1, 2}, 100, 0).isEmpty());
    EXPECT_TRUE(sparklinePoints({kNaN, 1, kInf}, 100, 32).isEmpty());
    EXPECT_EQ(sparklinePoints({3, kNaN, 5}, 100, 32), (QList<QPointF>{{0, 32}, {100, 0}}));
    EXPECT_EQ(sparklinePoints({4, 4, 4}, 100, 32), (QList<QPointF>{{0, 16}, {50, 16}, {100, 16}}));
    EXPECT_EQ(sparklinePoints({10, 0, 5}, 10, 56), (QList<QPointF>{{0, 0}, {5, 56}, {10, 28}}));
}

TEST(Sparkline, ChangesOnlyWhenAnElementDoes)
{
    Sparkline line;
    int changes = 0;
    QObject::connect(&line, &Sparkline::valuesChanged, [&] { ++changes; });
    line.setValues({1, kNaN, 3});
    line.setValues({1, kNaN, 3});
    EXPECT_EQ(changes, 1);
    line.setValues({1, 2, 3});
    EXPECT_EQ(changes, 2);
}

TEST(LinkChip, RemarkAndSpokenText)
{
    LinkInfo wifi;
    wifi.kind = LinkKind::wifi;
    wifi.wifiStandard = QStringLiteral("802.11ax");
    wifi.wifiBandMhz = 5180;
    wifi.linkRateMbps = 1201;
    EXPECT_FALSE(linkRemark(wifi));
    EXPECT_EQ(linkChipAccessibleName(wifi, QStringLiteral("This device")),
              QStringLiteral("This device: Wi-Fi 6 · 5 GHz · 1201 Mbps"));
    wifi.note = QStringLiteral("   ");
    EXPECT_FALSE(linkRemark(wifi));
    wifi.note = QStringLiteral("  on battery saver ");
    EXPECT_EQ(linkRemark(wifi), QStringLiteral("on battery saver"));
    EXPECT_EQ(linkChipAccessibleName(wifi, QString()), QStringLiteral("Wi-Fi 6 · 5 GHz · 1201 Mbps. on battery saver"));
    EXPECT_EQ(LinkView(LinkInfo{}).summary(), QStringLiteral("Not recorded"));
    EXPECT_EQ(linkIconName(LinkKind::ethernet), QStringLiteral("link_ethernet"));
}
