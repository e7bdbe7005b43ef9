// A scan session over pieces the test gives it: what the scanner is made from, which
// browses start and stop when, and what a closed session still does.
#include "tools/devices/device_scan_session.h"

#include "core/errors.h"
#include "platform/wait_point.h"
#include "support/fake_browse.h"
#include "tools/scan_fakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace norvalin::test {
namespace {

struct FakeRole {
    bool browseWorks = true;
    int browseStarts = 0;
    int browseStops = 0;
    bool browsing = false;
    bool mdnsWorks = true;
    QList<DiscoveredServer> servers;
    QStringList candidates;
    bool holdAddress = false;
    WaitPoint release;
    // What each scanner was made from.
    QList<std::optional<QString>> localIps;
    QList<std::optional<QString>> selfNames;
    QList<QList<DiscoveredServer>> serversSeen;
};

QCoro::Task<void> fakeStartBrowsing(std::shared_ptr<FakeRole> role)
{
    ++role->browseStarts;
    if (!role->browseWorks) throw Error::generic(QStringLiteral("no mDNS daemon"));
    role->browsing = true;
    co_return;
}

QCoro::Task<void> fakeStopBrowsing(std::shared_ptr<FakeRole> role)
{
    ++role->browseStops;
    role->browsing = false;
    co_return;
}

QCoro::Task<QStringList> fakeCandidates(std::shared_ptr<FakeRole> role)
{
    FakeRole *held = role.get();
    if (held->holdAddress) co_await held->release.until([held] { return !held->holdAddress; });
    QStringList candidates = role->candidates;
    co_return candidates;
}

QCoro::Task<std::unique_ptr<ServiceBrowseHandle>> fakeNames(std::shared_ptr<FakeRole> role)
{
    if (!role->mdnsWorks) throw Error::generic(QStringLiteral("no mDNS daemon"));
    co_return std::make_unique<FakeBrowse>();
}

// The loop turns until what a finished session runs on by itself (its last stops) has ended.
void settle()
{
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
}

DeviceScanSources sourcesOver(std::shared_ptr<FakeRole> role)
{
    DeviceScanSources sources;
    sources.startBrowsing = [role] { return fakeStartBrowsing(role); };
    sources.stopBrowsing = [role] { return fakeStopBrowsing(role); };
    sources.knownServers = [role] { return role->servers; };
    sources.lanCandidates = [role] { return fakeCandidates(role); };
    sources.deviceName = [] { return QStringLiteral("  Laptop "); };
    sources.names = [role] {
        return std::make_unique<MdnsNameBrowser>(QStringList{QStringLiteral("_http._tcp")},
                                                 [role](QString) { return fakeNames(role); },
                                                 MdnsNameBrowser::StopBrowse{}, std::chrono::milliseconds(500));
    };
    sources.scanner = [role](std::optional<QString> localIp, std::optional<QString> selfName,
                             DeviceScanner::ServerList servers, DeviceScanner::NameMap names) {
        role->localIps.append(localIp);
        role->selfNames.append(selfName);
        role->serversSeen.append(servers());
        auto scanner = std::make_unique<DeviceScanner>(std::move(localIp), std::move(selfName), std::move(servers),
                                                       std::move(names));
        scanner->probe = [](QString, int, std::chrono::milliseconds) -> QCoro::Task<ProbeOutcome> {
            co_return ProbeOutcome::unreachable;
        };
        scanner->nameLookup = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        scanner->neighbours = [](QString) -> QCoro::Task<QList<NeighbourEntry>> { co_return QList<NeighbourEntry>{}; };
        scanner->sweepFloor = std::chrono::milliseconds(0);
        scanner->localNetwork = [](const QString &) { return LocalNetwork{24, {}}; };
        return scanner;
    };
    return sources;
}

TEST(DeviceScan, ScansWithTheBestAddressAndTheServersKnownAndStopsBothBrowses)
{
    auto role = std::make_shared<FakeRole>();
    role->candidates = {QStringLiteral("127.0.0.5"), QStringLiteral("10.0.0.4")};
    DiscoveredServer desk{QStringLiteral("Desk"), QStringLiteral("linux"), QStringLiteral("127.0.0.1"), 52520};
    desk.announced = true; // found by the browse, so listed whether or not it answers a probe
    role->servers = {desk};
    DeviceScan scan(sourcesOver(role));
    QSignalSpy failed(&scan, &DeviceScan::browseFailedNow);

    const QList<ScanProgress> progress = runTask(collectAll(scan.scan()));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().phase, ScanPhase::done);
    EXPECT_EQ(role->localIps, (QList<std::optional<QString>>{QStringLiteral("127.0.0.5")}));
    EXPECT_EQ(role->selfNames, (QList<std::optional<QString>>{QStringLiteral("Laptop")})) << "the name is trimmed";
    ASSERT_EQ(role->serversSeen.size(), 1);
    EXPECT_EQ(role->serversSeen.first(), role->servers);
    const QList<LanDevice> devices = progress.last().devices;
    ASSERT_EQ(devices.size(), 2);
    EXPECT_TRUE(devices.at(0).isSelf);
    EXPECT_TRUE(devices.at(1).server.has_value());
    EXPECT_EQ(failed.count(), 0);
    EXPECT_FALSE(scan.namesLimited());
    EXPECT_TRUE(role->browsing) << "the browse runs on until the scan's owner stops it";

    runTask(scan.stop());
    EXPECT_FALSE(role->browsing);

    // A second scan of the same session browses again and makes a new scanner.
    runTask(collectAll(scan.scan()));
    EXPECT_EQ(role->browseStarts, 2);
    EXPECT_EQ(role->localIps.size(), 2);
    scan.close();
    EXPECT_FALSE(role->browsing) << "closing stops the browse the second scan started";
    settle();
}

TEST(DeviceScan, WithoutBrowsesTheNamesAreLimitedAndTheScanGoesOn)
{
    const struct {
        bool browseWorks, mdnsWorks, limited, browseFailed;
    } cases[] = {
        {false, true, true, true},
        {true, false, true, false},
        {true, true, false, false},
    };
    for (const auto &c : cases) {
        auto role = std::make_shared<FakeRole>();
        role->browseWorks = c.browseWorks;
        role->mdnsWorks = c.mdnsWorks;
        DeviceScan scan(sourcesOver(role));
        QSignalSpy failed(&scan, &DeviceScan::browseFailedNow);
        const QList<ScanProgress> progress = runTask(collectAll(scan.scan()));
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress.last().failure, ScanFailure::noLanAddress) << "no candidates: no address";
        waitUntil([&] { return scan.namesLimited() == c.limited; }, std::chrono::milliseconds(1000));
        EXPECT_EQ(scan.namesLimited(), c.limited) << c.browseWorks << c.mdnsWorks;
        EXPECT_EQ(scan.browseFailed(), c.browseFailed) << c.browseWorks << c.mdnsWorks;
        EXPECT_EQ(failed.count(), c.browseFailed ? 1 : 0) << c.browseWorks << c.mdnsWorks;
        scan.close();
        settle();
    }
}

TEST(DeviceScan, ClosingWhileTheAddressIsSoughtStopsTheBrowseAndEndsTheScan)
{
    auto role = std::make_shared<FakeRole>();
    role->candidates = {QStringLiteral("127.0.0.5")};
    role->holdAddress = true;
    auto scan = std::make_unique<DeviceScan>(sourcesOver(role));
    bool ended = false;
    QList<ScanProgress> seen;
    auto following = [](QCoro::AsyncGenerator<ScanProgress> sequence, QList<ScanProgress> *out,
                        bool *done) -> QCoro::Task<void> {
        for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) out->append(*it);
        *done = true;
    }(scan->scan(), &seen, &ended);
    (void)following;
    ASSERT_TRUE(waitUntil([&] { return role->browsing; }));

    scan.reset(); // closes the session
    EXPECT_TRUE(waitUntil([&] { return !role->browsing; }));
    role->holdAddress = false;
    role->release.notify();
    EXPECT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(role->localIps.isEmpty()) << "no scanner is made after the close";
    settle();
}

} // namespace
} // namespace norvalin::test
