#include "core/formatting.h"
#include "core/link_info.h"
#include "core/relative_time.h"
#include "core/spoken_figures.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <limits>

using namespace norvalin;

TEST(Formatting, Milliseconds)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> value;
        const char *text;
    };
    const Case cases[] = {
        {0.456, "0.46\u00a0ms"}, {3.27, "3.3\u00a0ms"},   {12.6, "13\u00a0ms"},     {0.999, "1.00\u00a0ms"}, {9.99, "10.0\u00a0ms"},
        {-5, "-5.0\u00a0ms"},    {0, "0.00\u00a0ms"},     {1, "1.0\u00a0ms"},       {10, "10\u00a0ms"},      {-0.5, "-0.50\u00a0ms"},
        {-12.4, "-12\u00a0ms"},  {1234.5678, "1235\u00a0ms"}, {std::nullopt, "\u2014"}, {nan, "\u2014"}, {inf, "\u2014"},
        {-inf, "\u2014"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(formatMs(c.value).toStdString(), c.text) << c.text;
    }
}

TEST(Formatting, Mbps)
{
    EXPECT_EQ(formatMbps(941.27), QStringLiteral("941.3\u00a0Mbps"));
    EXPECT_EQ(formatMbps(0.0), QStringLiteral("0.0\u00a0Mbps"));
    EXPECT_EQ(formatMbps(12), QStringLiteral("12.0\u00a0Mbps"));
    EXPECT_EQ(formatMbps(std::nullopt), QStringLiteral("\u2014"));
    EXPECT_EQ(formatMbps(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("\u2014"));
}

TEST(Formatting, RelativeTime)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    struct Case {
        qint64 agoMs;
        const char *text;
    };
    constexpr qint64 s = 1000, m = 60 * s, h = 60 * m, d = 24 * h;
    const Case cases[] = {
        {-5 * m, "just now"},   {0, "just now"},        {59 * s + 999, "just now"}, {60 * s, "1m ago"},
        {59 * m + 59 * s, "59m ago"}, {h, "1h ago"},     {23 * h + 59 * m, "23h ago"},  {d, "1d ago"},
        {6 * d + 23 * h, "6d ago"}, {7 * d, "1w ago"},   {34 * d, "4w ago"},         {35 * d, "1mo ago"},
        {364 * d, "12mo ago"},  {365 * d, "1y ago"},     {3 * 365 * d + 5 * d, "3y ago"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(relativeTime(now.addMSecs(-c.agoMs), now).toStdString(), c.text) << c.agoMs;
    }
}

// Figures for people take the default locale's notation; the link's summary for JSON keeps
// the fixed one whatever the locale.
TEST(Formatting, PeopleFiguresFollowTheLocaleMachineWordsDoNot)
{
    struct RestoreLocale {
        QLocale before;
        ~RestoreLocale() { QLocale::setDefault(before); }
    } restore{QLocale()};
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    EXPECT_EQ(formatMs(0.456), QStringLiteral("0,46\u00a0ms"));
    EXPECT_EQ(formatMs(1234.5678), QStringLiteral("1235\u00a0ms"));
    EXPECT_EQ(formatMbps(941.27), QStringLiteral("941,3\u00a0Mbps"));
    EXPECT_EQ(spokenQuantity(2.5, QStringLiteral("Mbps")), QStringLiteral("2,5 megabits per second"));
    EXPECT_EQ(spokenQuantity(2.0, QStringLiteral("Mbps")), QStringLiteral("2 megabits per second"));
    EXPECT_EQ(spokenQuantity(-0.001, QStringLiteral("ms")), QStringLiteral("0 milliseconds"));

    LinkInfo link;
    link.kind = LinkKind::wifi;
    link.wifiStandard = QStringLiteral("802.11ax");
    link.wifiBandMhz = 2437;
    link.linkRateMbps = 1201;
    EXPECT_EQ(link.displaySummary(), QStringLiteral("Wi-Fi 6 \u00b7 2,4 GHz \u00b7 1201 Mbps"));
    EXPECT_EQ(link.summary(), QStringLiteral("Wi-Fi 6 \u00b7 2.4 GHz \u00b7 1201 Mbps"));
}
