#include "tools/devices/mdns_name_browser.h"

#include "core/errors.h"
#include "support/fake_browse.h"
#include "tools/scan_fakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

namespace norvalin::test {
namespace {

using std::chrono::milliseconds;

TEST(MdnsNames, FriendlyName)
{
    const QMap<QString, QString> none;
    const struct {
        std::optional<QString> instance;
        QMap<QString, QString> txt;
        std::optional<QString> name;
    } cases[] = {
        {QStringLiteral("Kitchen speaker"), {{QStringLiteral("fn"), QStringLiteral(" Kitchen ")}}, QStringLiteral("Kitchen")},
        {QStringLiteral(" Kitchen speaker "), {{QStringLiteral("fn"), QStringLiteral("   ")}}, QStringLiteral("Kitchen speaker")},
        {QStringLiteral("a1B2c3D4e5F6@ Living Room"), none, QStringLiteral("Living Room")},
        {QStringLiteral("a1B2c3D4e5F6@"), none, std::nullopt},
        {QStringLiteral("a1B2c3D4e5F6@  "), none, std::nullopt},
        {QStringLiteral("a1b2c3d4e5f6a7b8"), none, std::nullopt},
        {QStringLiteral("0123abcd-4567-89ef-0123-456789abcdef"), none, std::nullopt},
        {QStringLiteral("a1b2c3d4e5f"), none, QStringLiteral("a1b2c3d4e5f")}, // eleven digits: a name
        {QStringLiteral("a1b2c3d4e5f6g"), none, QStringLiteral("a1b2c3d4e5f6g")},
        {QStringLiteral("   "), none, std::nullopt},
        {std::nullopt, none, std::nullopt},
        {std::nullopt, {{QStringLiteral("fn"), QStringLiteral("TV")}}, QStringLiteral("TV")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(friendlyMdnsName(c.instance, c.txt), c.name) << c.instance.value_or(QStringLiteral("(none)")).toStdString();
    }
    // A leading byte order mark is part of the text sent; the first valid entry of a key wins.
    const DnsSdTxt txt = {{"fn", QByteArray("Caf\xc3\xa9")}, {"bad", QByteArray("\xff\xfe")}, {"flag", std::nullopt},
                          {"bom", QByteArray("\xef\xbb\xbfTV")}, {"fn", QByteArray("second")}};
    const QMap<QString, QString> strings = txtStrings(txt);
    EXPECT_EQ(strings, (QMap<QString, QString>{{QStringLiteral("fn"), QStringLiteral("Caf\u00e9")},
                                               {QStringLiteral("bom"), QStringLiteral("\ufeffTV")}}));
}

DnsSdFoundService service(const QString &name, QList<QPair<QString, DnsSdFoundService::Family>> addresses,
                          std::optional<DnsSdTxt> txt = std::nullopt)
{
    DnsSdFoundService s;
    s.name = name;
    s.port = 80;
    s.addresses = std::move(addresses);
    s.txt = std::move(txt);
    return s;
}

constexpr auto v4 = DnsSdFoundService::Family::IPv4;
constexpr auto v6 = DnsSdFoundService::Family::IPv6;

// Fake browses by type, with a record of every start and stop in call order.
struct FakeDnsSd {
    QStringList log;
    QHash<QString, FakeBrowse *> browses;
    QSet<QString> failing;
    QHash<QString, milliseconds> slow;
    milliseconds delay{5};

    MdnsNameBrowser::StartBrowse startFn()
    {
        return [this](QString type) -> QCoro::Task<std::unique_ptr<ServiceBrowseHandle>> {
            log << QStringLiteral("start ") + type;
            co_await QCoro::sleepFor(slow.value(type, delay));
            if (failing.contains(type)) throw Error::generic(QStringLiteral("mDNS browsing could not start"));
            auto browse = std::make_unique<FakeBrowse>();
            browse->setObjectName(type);
            browses.insert(type, browse.get());
            log << QStringLiteral("started ") + type;
            co_return browse;
        };
    }
    MdnsNameBrowser::StopBrowse stopFn()
    {
        return [this](std::unique_ptr<ServiceBrowseHandle> browse) -> QCoro::Task<void> {
            co_await QCoro::sleepFor(delay);
            log << QStringLiteral("stop ") + browse->objectName();
            browses.remove(browse->objectName());
        };
    }
};

TEST(MdnsNameBrowserRun, EarlierTypeWinsAndNamesFollowTheBrowses)
{
    FakeDnsSd dnsSd;
    const QStringList types = {QStringLiteral("_airplay._tcp"), QStringLiteral("_http._tcp")};
    MdnsNameBrowser browser(types, dnsSd.startFn(), dnsSd.stopFn(), milliseconds(1000));
    QSignalSpy changed(&browser, &MdnsNameBrowser::changed);
    runTask(browser.start());
    EXPECT_TRUE(browser.anyStarted());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(browser.names().isEmpty());

    dnsSd.browses.value(QStringLiteral("_http._tcp"))
        ->publish({service(QStringLiteral("nas-web"), {{QStringLiteral("10.0.0.7"), v4}, {QStringLiteral("fe80::7"), v6}}),
                   service(QStringLiteral("Only six"), {{QStringLiteral("fe80::8"), v6}}),
                   service(QStringLiteral("a1b2c3d4e5f6"), {{QStringLiteral("10.0.0.9"), v4}})});
    EXPECT_EQ(browser.names(), (QMap<QString, QString>{{QStringLiteral("10.0.0.7"), QStringLiteral("nas-web")}}));
    dnsSd.browses.value(QStringLiteral("_airplay._tcp"))
        ->publish({service(QStringLiteral("ignored"), {{QStringLiteral("10.0.0.7"), v4}},
                           DnsSdTxt{{"fn", QByteArray("Living Room TV")}})});
    EXPECT_EQ(browser.names(), (QMap<QString, QString>{{QStringLiteral("10.0.0.7"), QStringLiteral("Living Room TV")}}));
    EXPECT_EQ(changed.count(), 3);

    runTask(browser.start()); // already running: nothing
    runTask(browser.stop());
    EXPECT_FALSE(browser.anyStarted());
    EXPECT_TRUE(browser.names().isEmpty());
    EXPECT_EQ(dnsSd.log, (QStringList{QStringLiteral("start _airplay._tcp"), QStringLiteral("started _airplay._tcp"),
                                      QStringLiteral("start _http._tcp"), QStringLiteral("started _http._tcp"),
                                      QStringLiteral("stop _airplay._tcp"), QStringLiteral("stop _http._tcp")}));
    // The cycle repeats.
    runTask(browser.start());
    EXPECT_TRUE(browser.anyStarted());
    runTask(browser.stop());
}

TEST(MdnsNameBrowserRun, FailingAndSlowTypesAreSkipped)
{
    FakeDnsSd dnsSd;
    dnsSd.failing = {QStringLiteral("_a._tcp")};
    dnsSd.slow = {{QStringLiteral("_b._tcp"), milliseconds(300)}};
    MdnsNameBrowser browser({QStringLiteral("_a._tcp"), QStringLiteral("_b._tcp"), QStringLiteral("_c._tcp")},
                            dnsSd.startFn(), dnsSd.stopFn(), milliseconds(100));
    runTask(browser.start());
    EXPECT_TRUE(browser.anyStarted());
    // The late browse is stopped as soon as it arrives; only _c runs.
    EXPECT_TRUE(waitUntil([&dnsSd] { return dnsSd.log.contains(QStringLiteral("stop _b._tcp")); }));
    EXPECT_EQ(dnsSd.browses.keys(), QStringList{QStringLiteral("_c._tcp")});
    runTask(browser.stop());

    FakeDnsSd silent;
    silent.failing = {QStringLiteral("_a._tcp")};
    MdnsNameBrowser nothing({QStringLiteral("_a._tcp")}, silent.startFn(), silent.stopFn(), milliseconds(100));
    runTask(nothing.start());
    EXPECT_FALSE(nothing.anyStarted());
    EXPECT_TRUE(nothing.names().isEmpty());
}

TEST(MdnsNameBrowserRun, StopWaitsForAStartInProgress)
{
    FakeDnsSd dnsSd;
    dnsSd.delay = milliseconds(30);
    MdnsNameBrowser browser({QStringLiteral("_a._tcp"), QStringLiteral("_b._tcp")}, dnsSd.startFn(), dnsSd.stopFn(),
                            milliseconds(1000));
    bool startDone = false;
    auto startThenMark = [&]() -> QCoro::Task<void> {
        co_await browser.start();
        startDone = true;
    };
    auto both = [&]() -> QCoro::Task<void> {
        auto starting = startThenMark();
        co_await browser.stop();
        EXPECT_TRUE(startDone);
        co_await std::move(starting);
    };
    runTask(both());
    EXPECT_FALSE(browser.anyStarted());
    EXPECT_TRUE(browser.names().isEmpty());
    EXPECT_EQ(dnsSd.log, (QStringList{QStringLiteral("start _a._tcp"), QStringLiteral("started _a._tcp"),
                                      QStringLiteral("start _b._tcp"), QStringLiteral("started _b._tcp"),
                                      QStringLiteral("stop _a._tcp"), QStringLiteral("stop _b._tcp")}));
}

TEST(MdnsNameBrowserRun, DisposedBrowserStopsAndStaysQuiet)
{
    FakeDnsSd dnsSd;
    MdnsNameBrowser browser({QStringLiteral("_a._tcp")}, dnsSd.startFn(), dnsSd.stopFn(), milliseconds(1000));
    runTask(browser.start());
    QSignalSpy changed(&browser, &MdnsNameBrowser::changed);
    browser.dispose();
    EXPECT_TRUE(waitUntil([&dnsSd] { return dnsSd.log.contains(QStringLiteral("stop _a._tcp")); }));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(browser.anyStarted());

    // Disposed and destroyed while a start is still out: nothing runs on the dead browser,
    // and the browse that arrives late is stopped.
    FakeDnsSd late;
    late.delay = milliseconds(50);
    auto *doomed = new MdnsNameBrowser({QStringLiteral("_a._tcp"), QStringLiteral("_b._tcp")}, late.startFn(),
                                       late.stopFn(), milliseconds(1000));
    auto starting = doomed->start();
    doomed->dispose();
    delete doomed;
    EXPECT_TRUE(waitUntil([&late] { return late.log.contains(QStringLiteral("stop _a._tcp")); }));
    EXPECT_FALSE(late.log.contains(QStringLiteral("start _b._tcp")));
}

} // namespace
} // namespace norvalin::test
