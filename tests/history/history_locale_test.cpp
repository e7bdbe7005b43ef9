// The history as people read it follows their locale (the order of day and month, decimal
// commas); the CSV and the JSON never do.
#include "history/history_csv.h"
#include "history/history_preview.h"
#include "history/history_screen.h"
#include "history/internet_chart.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace norvalin;

namespace {

// Makes name the default locale for the life of the guard.
class DefaultLocale {
public:
    explicit DefaultLocale(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~DefaultLocale() { QLocale::setDefault(m_old); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_old;
};

} // namespace

TEST(HistoryDates, DayAndMonthInTheOrderOfTheLocale)
{
    const struct {
        const char *locale;
        const char *axis;
        const char *spoken;
    } cases[] = {
        {"C", "d MMM", "d MMMM"},
        {"en_US", "MMM d", "MMMM d"},
        {"de_DE", "d. MMM", "d. MMMM"},
        // A word behind a field stays with it; one between the day and the year goes with the year.
        {"ja_JP", "M月d日", "M月d日"},
        {"ko_KR", "M월 d일", "M월 d일"},
        {"es_ES", "d 'de' MMM", "d 'de' MMMM"},
        {"bg_BG", "d MMM", "d MMMM"}, // the year's quoted "'г'." goes with it
        {"hu_HU", "MMM d", "MMMM d"}, // the year first
    };
    for (const auto &c : cases) {
        const QLocale locale = QLatin1String(c.locale) == QLatin1String("C") ? QLocale::c() : QLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(dayMonthFormat(locale, true), QString::fromUtf8(c.axis)) << c.locale;
        EXPECT_EQ(dayMonthFormat(locale, false), QString::fromUtf8(c.spoken)) << c.locale;
    }
}

TEST(HistoryDates, ChartAxisAndDescriptionUseTheDefaultLocale)
{
    const QDateTime start(QDate(2026, 3, 4), QTime(9, 30));
    const InternetTrend trend({{.dlMbps = 310.5, .ulMbps = 40, .pingMs = 12, .createdAt = start},
                               {.dlMbps = 402, .ulMbps = 38, .pingMs = 11, .createdAt = start.addDays(5)}});
    const struct {
        const char *locale;
        const char *tick;
        const char *opening;
    } cases[] = {
        {"en_US", "Mar 5", "2 internet results from March 4 to March 9. "},
        {"de_DE", "5. März", "2 internet results from 4. März to 9. März. "},
    };
    for (const auto &c : cases) {
        const DefaultLocale locale(c.locale);
        const QList<DateTick> ticks = dateAxisTicks(start.toMSecsSinceEpoch(), start.addDays(5).toMSecsSinceEpoch(), 10);
        ASSERT_FALSE(ticks.isEmpty()) << c.locale;
        EXPECT_EQ(ticks.first().label, QString::fromUtf8(c.tick)) << c.locale;
        EXPECT_TRUE(internetChartDescription(trend).startsWith(QString::fromUtf8(c.opening)))
            << c.locale << ": " << internetChartDescription(trend).toStdString();
    }
}

TEST(HistoryFigures, PeopleSeeTheirDecimalCommaTheExportsDoNot)
{
    HistoryEntry lan;
    lan.direction = QStringLiteral("sent");
    lan.peerName = QStringLiteral("Desk");
    lan.peerKind = QStringLiteral("app");
    lan.myRole = QStringLiteral("client");
    lan.dlMbps = 1412.44;
    lan.ulMbps = 9.96;
    lan.pingMs = 0.5;
    lan.networkType = QStringLiteral("wifi");
    lan.createdAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
    InternetHistoryEntry net;
    net.dlMbps = 95.5;
    net.ulMbps = 20;
    net.pingMs = 12.346;
    net.networkType = QStringLiteral("ethernet");
    net.createdAt = lan.createdAt;
    const QString csv = toCsv({lan}, {net});
    const std::string json = toJson(lan).dump() + toJson(net).dump();

    const DefaultLocale german("de_DE");
    EXPECT_EQ(entryTitle(lan), QStringLiteral("1412,4 / 10,0 Mbps")); // no thousands separator, as in English
    EXPECT_EQ(historyPreviewLine(lan, lan.createdAt), QStringLiteral("Last test: 1412/10 Mbps with Desk \u2022 just now"));
    EXPECT_EQ(internetPreviewLine(net, net.createdAt), QStringLiteral("Last test: 96/20 Mbps \u2022 just now"));
    EXPECT_EQ(toCsv({lan}, {net}), csv);
    EXPECT_EQ(toJson(lan).dump() + toJson(net).dump(), json);
    EXPECT_NE(csv.indexOf(QStringLiteral(",1412.44,")), -1) << csv.toStdString();
}
