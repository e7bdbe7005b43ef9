#include "tools/devices/subnet_sweep.h"

#include "core/errors.h"
#include "support/german_messages.h"
#include "tools/scan_fakes.h"

#include <QTcpServer>
#include <gtest/gtest.h>
#include <cerrno>
#include <qcoro/qcorotimer.h>
#include <vector>

namespace norvalin::test {
namespace {

TEST(DeviceScannerAddresses, ParsingAndEnumeration)
{
    const QStringList hosts = enumerateSubnetHosts(QStringLiteral("192.168.1.37"));
    ASSERT_EQ(hosts.size(), 253);
    EXPECT_EQ(hosts.first(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(hosts.last(), QStringLiteral("192.168.1.254"));
    EXPECT_FALSE(hosts.contains(QStringLiteral("192.168.1.37")));
    EXPECT_EQ(hosts.at(36), QStringLiteral("192.168.1.38"));

    const struct {
        const char *text;
        std::optional<QString> prefix;
    } cases[] = {
        {"192.168.1.37", QStringLiteral("192.168.1.")}, {"010.001.002.3", QStringLiteral("10.1.2.")},
        {"255.255.255.255", QStringLiteral("255.255.255.")}, {"256.1.1.1", std::nullopt},
        {"1.2.3", std::nullopt}, {"1.2.3.4.5", std::nullopt}, {"1.2.3.1000", std::nullopt},
        {" 1.2.3.4", std::nullopt}, {"", std::nullopt}, {"fe80::1", std::nullopt},
        {"\u0661.2.3.4", std::nullopt}, // Arabic-Indic digit one
        {"192.168.0001.37", QStringLiteral("192.168.1.")}, // the one reading of core/lan_addresses
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(subnetPrefixOf(text), c.prefix) << c.text;
        EXPECT_EQ(isIpv4Literal(text), c.prefix.has_value()) << c.text;
    }
    EXPECT_TRUE(enumerateSubnetHosts(QStringLiteral("nas.lan")).isEmpty());

    DeviceScanner scanner(QStringLiteral("192.168.001.37"), std::nullopt, {}, {});
    EXPECT_EQ(scanner.scannedSubnet(), QStringLiteral("192.168.1.0/24"));
    EXPECT_EQ(DeviceScanner(std::nullopt, std::nullopt, {}, {}).scannedSubnet(), std::nullopt);
}

// Only the interface's own subnet inside the /24 is swept: a narrower LAN keeps the sweep off
// addresses that lie beyond its router, and a /31 or /32 has nobody to find.
TEST(DeviceScannerAddresses, ScannableHostsFollowTheInterfaceSubnet)
{
    const struct {
        const char *local;
        int prefix;
        int count;
        const char *first;
        const char *last;
        std::optional<QString> subnet;
    } cases[] = {
        {"192.168.1.37", 24, 253, "192.168.1.1", "192.168.1.254", QStringLiteral("192.168.1.0/24")},
        {"192.168.1.37", 16, 253, "192.168.1.1", "192.168.1.254", QStringLiteral("192.168.1.0/24")},
        {"192.168.1.70", 26, 61, "192.168.1.65", "192.168.1.126", QStringLiteral("192.168.1.64/26")},
        {"192.168.1.70", 25, 125, "192.168.1.1", "192.168.1.126", QStringLiteral("192.168.1.0/25")},
        {"10.1.2.5", 30, 1, "10.1.2.6", "10.1.2.6", QStringLiteral("10.1.2.4/30")},
        {"10.1.2.5", 31, 0, "", "", QStringLiteral("10.1.2.4/31")},
        {"10.1.2.5", 32, 0, "", "", QStringLiteral("10.1.2.5/32")},
        {"nas.lan", 24, 0, "", "", std::nullopt},
    };
    for (const auto &c : cases) {
        const QString local = QString::fromUtf8(c.local);
        const QStringList hosts = scanHosts(local, c.prefix, {});
        EXPECT_EQ(hosts.size(), c.count) << c.local << "/" << c.prefix;
        if (!hosts.isEmpty()) {
            EXPECT_EQ(hosts.first(), QString::fromUtf8(c.first)) << c.local << "/" << c.prefix;
            EXPECT_EQ(hosts.last(), QString::fromUtf8(c.last)) << c.local << "/" << c.prefix;
        }
        EXPECT_EQ(scannedSubnetOf(local, c.prefix), c.subnet) << c.local << "/" << c.prefix;
    }
    // This machine's second address on the same LAN is not swept as a stranger.
    const QStringList own = scanHosts(QStringLiteral("192.168.1.37"), 24, {QStringLiteral("192.168.1.38")});
    EXPECT_EQ(own.size(), 252);
    EXPECT_FALSE(own.contains(QStringLiteral("192.168.1.38")));
    EXPECT_FALSE(isScannableHost(QStringLiteral("192.168.2.1"), QStringLiteral("192.168.1.37"), 16));
    EXPECT_FALSE(isScannableHost(QStringLiteral("192.168.1.37"), QStringLiteral("192.168.1.37"), 24));
}

TEST(DeviceScannerAddresses, CompareAndNormalize)
{
    const struct {
        const char *a, *b;
        int sign;
    } order[] = {
        {"10.0.0.9", "10.0.0.10", -1}, {"10.0.0.10", "10.0.0.9", 1}, {"9.0.0.1", "10.0.0.0", -1},
        {"10.0.0.1", "10.0.0.1", 0},   {"10.0.0.1", "host.lan", -1}, {"host.lan", "10.0.0.1", 1},
        {"a.lan", "b.lan", -1},        {"300.0.0.1", "10.0.0.1", 1},
    };
    for (const auto &c : order) {
        const int got = compareIpv4(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
    const QString ip = QStringLiteral("10.0.0.4");
    const struct {
        std::optional<QString> name;
        std::optional<QString> expected;
    } names[] = {
        {QStringLiteral("printer.lan."), QStringLiteral("printer.lan")},
        {QStringLiteral(" printer.lan . . "), QStringLiteral("printer.lan")},
        {QStringLiteral("10.0.0.4"), std::nullopt},
        {QStringLiteral("10.0.0.4."), std::nullopt},
        {QStringLiteral(" ... "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : names) {
        EXPECT_EQ(normalizeHostname(c.name, ip), c.expected) << c.name.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(DeviceScannerAddresses, ClassifyProbeErrors)
{
    struct Case {
        Error error;
        ProbeOutcome outcome;
    };
    // Made under the locale in force, so the system's messages are in its language.
    const auto cases = [] {
        const QString connect = QStringLiteral("Connection failed");
        return std::vector<Case>{
            {Error::fromErrno(connect, ECONNREFUSED), ProbeOutcome::refused},
            {Error::fromErrno(connect, EACCES), ProbeOutcome::permissionDenied},
            {Error::fromErrno(connect, EPERM), ProbeOutcome::permissionDenied},
            {Error::fromErrno(connect, EHOSTUNREACH), ProbeOutcome::unreachable},
            {Error::fromErrno(connect, 61), ProbeOutcome::unreachable}, // ENODATA here, a refusal elsewhere
            {Error::timeout(QStringLiteral("connection timed out")), ProbeOutcome::unreachable},
            // Words decide nothing.
            {Error::generic(QStringLiteral("CONNECTION REFUSED by peer")), ProbeOutcome::unreachable},
            {Error::generic(QStringLiteral("Permission denied")), ProbeOutcome::unreachable},
        };
    };
    for (const Case &c : cases()) {
        EXPECT_EQ(classifyProbeError(c.error), c.outcome) << c.error.toString().toStdString();
    }
    EXPECT_EQ(classifyProbeError(std::make_exception_ptr(Error::fromErrno(QStringLiteral("x"), EACCES))),
              ProbeOutcome::permissionDenied);
    EXPECT_EQ(classifyProbeError(std::make_exception_ptr(std::runtime_error("connection refused"))),
              ProbeOutcome::unreachable);

    GermanMessages german;
    if (!german.unavailable().empty()) GTEST_SKIP() << german.unavailable();
    for (const Case &c : cases()) {
        EXPECT_EQ(classifyProbeError(c.error), c.outcome) << c.error.toString().toStdString();
    }
}

DiscoveredServer server(const QString &name, const QString &host)
{
    return DiscoveredServer{name, QStringLiteral("linux"), host, 52520};
}

TEST(DeviceScannerMerge, NamesByPriorityAndRanking)
{
    DeviceSources s;
    s.localIp = QStringLiteral("10.0.0.200");
    s.selfName = QStringLiteral("  My desk  ");
    s.responders = {QStringLiteral("10.0.0.10"), QStringLiteral("10.0.0.9"), QStringLiteral("10.0.0.3"),
                    QStringLiteral("10.0.0.200")};
    s.openPorts = {{QStringLiteral("10.0.0.10"), {443, 80, 443}}, {QStringLiteral("10.0.0.77"), {22}}};
    s.norvalinServers = {server(QStringLiteral(" Lab box "), QStringLiteral("10.0.0.50")),
                         server(QStringLiteral("Second"), QStringLiteral("10.0.0.50")),
                         server(QStringLiteral("   "), QStringLiteral("10.0.0.3")),
                         server(QStringLiteral("Me too"), QStringLiteral("10.0.0.200"))};
    s.mdnsNames = {{QStringLiteral("10.0.0.50"), QStringLiteral("Speaker")},
                   {QStringLiteral("10.0.0.3"), QStringLiteral(" Printer ")},
                   {QStringLiteral("10.0.0.200"), QStringLiteral("Desk mdns")},
                   {QStringLiteral("host.lan"), QStringLiteral("Odd one")}};
    s.reverseNames = {{QStringLiteral("10.0.0.9"), QStringLiteral("nine.lan.")},
                      {QStringLiteral("10.0.0.10"), QStringLiteral("10.0.0.10")},
                      {QStringLiteral("10.0.0.3"), QStringLiteral("printer.lan")}};
    s.hardwareAddresses = {{QStringLiteral("10.0.0.9"), QStringLiteral("02:00:00:00:00:09")}};

    const QList<LanDevice> devices = mergeDevices(s);
    QStringList summary;
    for (const LanDevice &d : devices) {
        QStringList ports;
        for (int p : d.openPorts) ports << QString::number(p);
        summary << QStringLiteral("%1 [%2]%3%4%5")
                       .arg(d.toString(), ports.join(QLatin1Char(',')),
                            d.isSelf ? QStringLiteral(" self") : QString(),
                            d.server ? QStringLiteral(" server:") + d.server->name : QString(),
                            d.hardwareAddress.isEmpty() ? QString() : QStringLiteral(" ") + d.hardwareAddress);
    }
    // Servers typed in by hand are listed where their address answered: 10.0.0.50 did not
    // (it stays for its mDNS name), and a name instead of an address is no device of the subnet.
    const QStringList expected = {
        QStringLiteral("LanDevice(10.0.0.200, My desk, thisDevice) [] self server:Me too"),
        QStringLiteral("LanDevice(10.0.0.3, Printer, mdns) [] server:   "),
        QStringLiteral("LanDevice(10.0.0.9, nine.lan, reverseDns) [] 02:00:00:00:00:09"),
        QStringLiteral("LanDevice(10.0.0.10, Unidentified device, none) [80,443]"),
        QStringLiteral("LanDevice(10.0.0.50, Speaker, mdns) []"),
        QStringLiteral("LanDevice(10.0.0.77, Unidentified device, none) [22]"),
    };
    EXPECT_EQ(summary, expected) << summary.join(QLatin1Char('\n')).toStdString();

    // Without a name from the settings the own device keeps its source but may take others' names.
    s.selfName = QStringLiteral("   ");
    s.norvalinServers.clear();
    const QList<LanDevice> unnamed = mergeDevices(s);
    ASSERT_FALSE(unnamed.isEmpty());
    EXPECT_EQ(unnamed.first().toString(), QStringLiteral("LanDevice(10.0.0.200, Desk mdns, mdns)"));
    s.mdnsNames.remove(QStringLiteral("10.0.0.200"));
    EXPECT_EQ(mergeDevices(s).first().toString(), QStringLiteral("LanDevice(10.0.0.200, Unidentified device, thisDevice)"));
}

// Everything outside the scanned subnet stays out, whatever announced it; this machine's own
// addresses are this device; a server found over mDNS is listed from its announcement alone.
TEST(DeviceScannerMerge, OnlyTheScannedSubnetAndThisMachineAsItself)
{
    auto announced = [](const char *name, const char *host) {
        DiscoveredServer s = server(QString::fromUtf8(name), QString::fromUtf8(host));
        s.announced = true;
        return s;
    };
    DeviceSources s;
    s.localIp = QStringLiteral("192.168.1.70");
    s.prefixLength = 26;
    s.selfName = QStringLiteral("Desk");
    s.ownAddresses = {QStringLiteral("192.168.1.70"), QStringLiteral("192.168.1.71"), QStringLiteral("172.17.0.1")};
    s.responders = {QStringLiteral("192.168.1.65"), QStringLiteral("192.168.1.71")};
    s.norvalinServers = {announced("Own container", "172.17.0.1"), announced("Upstairs", "192.168.1.99"),
                         announced("Beyond the router", "192.168.1.20"),
                         server(QStringLiteral("Typed, far away"), QStringLiteral("10.8.0.4")),
                         server(QStringLiteral("Typed, switched off"), QStringLiteral("192.168.1.100")),
                         server(QStringLiteral("Typed, answered"), QStringLiteral("192.168.1.65"))};
    s.mdnsNames = {{QStringLiteral("172.17.0.1"), QStringLiteral("Desk (container)")},
                   {QStringLiteral("192.168.1.127"), QStringLiteral("Broadcast")},
                   {QStringLiteral("192.168.1.71"), QStringLiteral("Desk on Wi-Fi")}};
    QStringList got;
    for (const LanDevice &d : mergeDevices(s)) {
        got << d.toString() + (d.isSelf ? QStringLiteral(" self") : QString())
                   + (d.server ? QStringLiteral(" server:") + d.server->name : QString());
    }
    EXPECT_EQ(got, (QStringList{
                       QStringLiteral("LanDevice(192.168.1.70, Desk, thisDevice) self"),
                       QStringLiteral("LanDevice(192.168.1.71, Desk, thisDevice) self"),
                       QStringLiteral("LanDevice(192.168.1.65, Typed, answered, norvalin) server:Typed, answered"),
                       QStringLiteral("LanDevice(192.168.1.99, Upstairs, norvalin) server:Upstairs"),
                   }))
        << got.join(QLatin1Char('\n')).toStdString();
    s.localIp.reset();
    EXPECT_TRUE(mergeDevices(s).isEmpty());
}

TEST(DeviceScannerMerge, NeighbourTableFindings)
{
    auto entry = [](const char *ip, NeighbourState state, const char *mac = "02:00:00:00:00:01") {
        return NeighbourEntry{3, QString::fromUtf8(ip), QString::fromUtf8(mac), state};
    };
    const QList<NeighbourEntry> entries = {
        entry("10.215.0.30", NeighbourState::stale, "02:00:00:00:00:30"),
        entry("10.215.0.4", NeighbourState::reachable, "02:00:00:00:00:04"),
        entry("10.215.0.5", NeighbourState::delay),
        entry("10.215.0.6", NeighbourState::probe),
        entry("10.215.0.7", NeighbourState::permanent),
        entry("10.215.0.8", NeighbourState::incomplete, ""),
        entry("10.215.0.9", NeighbourState::failed),
        entry("10.215.0.11", NeighbourState::noArp),
        entry("10.215.1.4", NeighbourState::reachable), // another /24
        entry("10.215.0.2", NeighbourState::reachable), // this device
        entry("10.215.0.255", NeighbourState::reachable),
        entry("10.215.0.4", NeighbourState::stale, "02:00:00:00:00:04"), // seen twice
    };
    // Only what the kernel confirmed: stale, delay and probe entries are memories, and the
    // sweep's own attempt keeps an unplugged device's entry in them for seconds.
    const NeighbourFindings found = neighbourFindings(entries, QStringLiteral("10.215.0.2"));
    EXPECT_EQ(found.answered, (QStringList{QStringLiteral("10.215.0.4"), QStringLiteral("10.215.0.7")}));
    EXPECT_EQ(found.hardwareAddresses.value(QStringLiteral("10.215.0.4")), QStringLiteral("02:00:00:00:00:04"));
    EXPECT_FALSE(found.hardwareAddresses.contains(QStringLiteral("10.215.0.30")));
    EXPECT_FALSE(found.hardwareAddresses.contains(QStringLiteral("10.215.0.9")));
    EXPECT_TRUE(neighbourFindings(entries, QStringLiteral("not-an-ip")).answered.isEmpty());
    // A /30 around this device (10.215.0.4/30): .7 is its broadcast address and .4 its network
    // address, so no confirmed entry is a device there.
    EXPECT_TRUE(neighbourFindings(entries, QStringLiteral("10.215.0.6"), 30).answered.isEmpty());
}

// A network the fake probe answers for, with attempt bookkeeping.
struct FakeNetwork {
    QHash<QString, QList<int>> open;      // address -> ports that accept
    QSet<QString> refusing;               // every port refused
    QSet<QString> denied;                 // the system forbids the attempt
    QSet<QString> throwing;               // the probe throws a refused socket error
    std::chrono::milliseconds delay{1};
    int inFlight = 0;
    int maxInFlight = 0;
    int started = 0;
    int lookupsInFlight = 0;
    int maxLookupsInFlight = 0;
    QStringList lookedUp;
};

void useFakes(DeviceScanner &scanner, std::shared_ptr<FakeNetwork> net, QList<NeighbourEntry> table = {})
{
    scanner.sweepFloor = std::chrono::milliseconds(0);
    scanner.probe = [net](QString host, int port, std::chrono::milliseconds timeout) -> QCoro::Task<ProbeOutcome> {
        EXPECT_EQ(timeout, std::chrono::milliseconds(500));
        ++net->started;
        net->maxInFlight = std::max(net->maxInFlight, ++net->inFlight);
        co_await QCoro::sleepFor(net->delay);
        --net->inFlight;
        if (net->throwing.contains(host)) throw Error::fromErrno(QStringLiteral("Connection failed"), 111);
        if (net->open.value(host).contains(port)) co_return ProbeOutcome::open;
        if (net->refusing.contains(host)) co_return ProbeOutcome::refused;
        if (net->denied.contains(host)) co_return ProbeOutcome::permissionDenied;
        co_return ProbeOutcome::unreachable;
    };
    scanner.nameLookup = [net](QString ip) -> QCoro::Task<std::optional<QString>> {
        net->maxLookupsInFlight = std::max(net->maxLookupsInFlight, ++net->lookupsInFlight);
        net->lookedUp << ip;
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        --net->lookupsInFlight;
        if (ip.endsWith(QStringLiteral(".1"))) co_return QStringLiteral("router.lan.");
        if (ip.endsWith(QStringLiteral(".2"))) throw Error::timeout(QStringLiteral("lookup"));
        co_return ip;
    };
    scanner.neighbours = [table](QString) -> QCoro::Task<QList<NeighbourEntry>> { co_return table; };
    scanner.localNetwork = [](const QString &) { return LocalNetwork{24, {}}; };
}

TEST(DeviceScannerRun, PhasesDevicesAndLimits)
{
    auto net = std::make_shared<FakeNetwork>();
    net->open = {{QStringLiteral("10.0.0.1"), {80, 443}}, {QStringLiteral("10.0.0.40"), {52520}}};
    net->refusing = {QStringLiteral("10.0.0.2")};
    net->throwing = {QStringLiteral("10.0.0.3")};
    net->denied = {QStringLiteral("10.0.0.66")};
    QMap<QString, QString> mdns;
    QList<DiscoveredServer> servers = {server(QStringLiteral("Lab"), QStringLiteral("10.0.0.40"))};
    DeviceScanner scanner(QStringLiteral("10.0.0.5"), QStringLiteral("This PC"), [&servers] { return servers; },
                          [&mdns] { return mdns; });
    useFakes(scanner, net,
             {NeighbourEntry{2, QStringLiteral("10.0.0.70"), QStringLiteral("02:00:00:00:00:70"), NeighbourState::stale},
              NeighbourEntry{2, QStringLiteral("10.0.0.71"), QString(), NeighbourState::incomplete},
              NeighbourEntry{2, QStringLiteral("10.0.0.1"), QStringLiteral("02:00:00:00:00:01"),
                             NeighbourState::reachable}});
    // A name that arrives in the middle of the sweep shows up in the next snapshot.
    QTimer::singleShot(5, [&mdns] { mdns.insert(QStringLiteral("10.0.0.2"), QStringLiteral("Speaker")); });

    const QList<ScanProgress> all = runTask(collectAll(scanner.scan()));
    ASSERT_GE(all.size(), 3);
    EXPECT_EQ(all.first().phase, ScanPhase::sweeping);
    EXPECT_EQ(all.first().probed, 0);
    EXPECT_EQ(all.first().total, 1265);
    EXPECT_EQ(all.first().scannedSubnet, QStringLiteral("10.0.0.0/24"));
    const ScanProgress &last = all.last();
    EXPECT_EQ(last.phase, ScanPhase::done);
    EXPECT_EQ(all.at(all.size() - 2).phase, ScanPhase::resolving);
    int previous = 0;
    for (qsizetype i = 0; i + 2 < all.size(); ++i) {
        EXPECT_EQ(all.at(i).phase, ScanPhase::sweeping) << i;
        EXPECT_GE(all.at(i).probed, previous);
        previous = all.at(i).probed;
    }
    // Not one report per attempt: after every change, otherwise every 24 attempts.
    EXPECT_LE(all.size(), 1 + 1265 / 24 + 8 + 2);
    EXPECT_EQ(last.probed, 1265);
    EXPECT_TRUE(last.probesBlocked);
    EXPECT_FALSE(last.failure);
    EXPECT_EQ(net->maxInFlight, 64);
    EXPECT_EQ(net->started, 1265);
    EXPECT_LE(net->maxLookupsInFlight, 16);
    EXPECT_EQ(net->lookedUp.first(), QStringLiteral("10.0.0.1")); // looked up in address order

    QStringList got;
    for (const LanDevice &d : last.devices) {
        QStringList ports;
        for (int p : d.openPorts) ports << QString::number(p);
        got << QStringLiteral("%1 [%2] %3").arg(d.toString(), ports.join(QLatin1Char(',')), d.hardwareAddress);
    }
    EXPECT_EQ(got, (QStringList{
                       QStringLiteral("LanDevice(10.0.0.5, This PC, thisDevice) [] "),
                       QStringLiteral("LanDevice(10.0.0.40, Lab, norvalin) [52520] "),
                       QStringLiteral("LanDevice(10.0.0.1, router.lan, reverseDns) [80,443] 02:00:00:00:00:01"),
                       QStringLiteral("LanDevice(10.0.0.2, Speaker, mdns) [] "),
                       QStringLiteral("LanDevice(10.0.0.3, Unidentified device, none) [] "),
                   }))
        << got.join(QLatin1Char('\n')).toStdString();

    EXPECT_THROW(
        {
            try {
                auto again = scanner.scan();
            } catch (const Error &e) {
                EXPECT_EQ(e.toString(), QStringLiteral("Bad state: DeviceScanner runs one scan; construct a new one."));
                throw;
            }
        },
        Error);
}

TEST(DeviceScannerRun, NoLanAddressIsTheOnlyReport)
{
    for (const std::optional<QString> &ip : {std::optional<QString>(), std::optional<QString>(QStringLiteral("fe80::1"))}) {
        auto net = std::make_shared<FakeNetwork>();
        DeviceScanner scanner(ip, QStringLiteral("Me"), {}, {});
        useFakes(scanner, net);
        const QList<ScanProgress> all = runTask(collectAll(scanner.scan()));
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all.first().phase, ScanPhase::failed);
        EXPECT_EQ(all.first().failure, ScanFailure::noLanAddress);
        EXPECT_TRUE(all.first().devices.isEmpty());
        EXPECT_EQ(all.first().scannedSubnet, std::nullopt);
        EXPECT_EQ(net->started, 0);
    }
}

// A point-to-point link, a tunnel or a /32 address carries no LAN: nothing is attempted.
// A narrow LAN is swept within its own subnet only.
TEST(DeviceScannerRun, OnlyALanInterfaceIsSwept)
{
    {
        auto net = std::make_shared<FakeNetwork>();
        DeviceScanner scanner(QStringLiteral("10.0.0.5"), std::nullopt, {}, {});
        useFakes(scanner, net);
        scanner.localNetwork = [](const QString &) { return std::optional<LocalNetwork>(); };
        const QList<ScanProgress> all = runTask(collectAll(scanner.scan()));
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all.first().failure, ScanFailure::noLanAddress);
        EXPECT_EQ(net->started, 0);
    }
    auto net = std::make_shared<FakeNetwork>();
    net->delay = std::chrono::milliseconds(0);
    DeviceScanner scanner(QStringLiteral("10.0.0.70"), std::nullopt, {}, {});
    useFakes(scanner, net);
    scanner.localNetwork = [](const QString &) { return LocalNetwork{26, {QStringLiteral("10.0.0.71")}}; };
    const QList<ScanProgress> all = runTask(collectAll(scanner.scan()));
    EXPECT_EQ(all.first().total, 60 * 5);
    EXPECT_EQ(all.last().scannedSubnet, QStringLiteral("10.0.0.64/26"));
    EXPECT_EQ(scanner.scannedSubnet(), QStringLiteral("10.0.0.64/26"));
    EXPECT_EQ(net->started, 60 * 5);
}

TEST(DeviceScannerRun, BlockedEverywhere)
{
    QStringList everyone = enumerateSubnetHosts(QStringLiteral("10.0.0.5"));
    auto run = [&everyone](QMap<QString, QString> names) {
        auto net = std::make_shared<FakeNetwork>();
        net->delay = std::chrono::milliseconds(0);
        for (const QString &ip : everyone) net->denied.insert(ip);
        DeviceScanner scanner(QStringLiteral("10.0.0.5"), std::nullopt, {}, [names] { return names; });
        useFakes(scanner, net);
        return runTask(collectAll(scanner.scan())).last();
    };
    const ScanProgress blocked = run({});
    EXPECT_EQ(blocked.phase, ScanPhase::failed);
    EXPECT_EQ(blocked.failure, ScanFailure::permissionDenied);
    EXPECT_TRUE(blocked.devices.isEmpty());
    EXPECT_TRUE(blocked.probesBlocked);

    // Something learned another way: the list, marked as possibly incomplete.
    const ScanProgress partial = run({{QStringLiteral("10.0.0.8"), QStringLiteral("TV")}});
    EXPECT_EQ(partial.phase, ScanPhase::done);
    EXPECT_TRUE(partial.probesBlocked);
    ASSERT_EQ(partial.devices.size(), 2);
    EXPECT_EQ(partial.devices.at(1).toString(), QStringLiteral("LanDevice(10.0.0.8, TV, mdns)"));
}

TEST(DeviceScannerRun, CancelStopsNewAttemptsAndReports)
{
    auto net = std::make_shared<FakeNetwork>();
    net->delay = std::chrono::milliseconds(20);
    net->refusing = {QStringLiteral("10.0.0.1")};
    DeviceScanner scanner(QStringLiteral("10.0.0.5"), std::nullopt, {}, {});
    useFakes(scanner, net);
    auto collect = [&scanner]() -> QCoro::Task<QList<ScanProgress>> {
        QList<ScanProgress> seen;
        auto sequence = scanner.scan();
        for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) {
            seen.append(*it);
            if (seen.size() == 2) scanner.cancel();
        }
        co_return seen;
    };
    const QList<ScanProgress> seen = runTask(collect());
    EXPECT_EQ(seen.size(), 2);
    for (const ScanProgress &p : seen) EXPECT_EQ(p.phase, ScanPhase::sweeping);
    const int startedAtEnd = net->started;
    EXPECT_LE(startedAtEnd, 64 * 3);
    // The attempts in flight finish; none starts after them.
    EXPECT_TRUE(waitUntil([&net] { return net->inFlight == 0; }));
    EXPECT_EQ(net->started, startedAtEnd);
    EXPECT_TRUE(net->lookedUp.isEmpty());
}

TEST(DeviceScannerRun, SweepLastsAtLeastItsFloor)
{
    auto net = std::make_shared<FakeNetwork>();
    net->delay = std::chrono::milliseconds(0);
    DeviceScanner scanner(QStringLiteral("10.0.0.5"), std::nullopt, {}, {});
    useFakes(scanner, net);
    scanner.sweepFloor = std::chrono::milliseconds(400);
    const auto started = std::chrono::steady_clock::now();
    const QList<ScanProgress> all = runTask(collectAll(scanner.scan()));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
    EXPECT_EQ(all.last().phase, ScanPhase::done);
    ASSERT_EQ(all.last().devices.size(), 1); // only this device
    EXPECT_TRUE(all.last().devices.first().isSelf);
}

// Real attempts, only to loopback: a listener accepts, a closed port refuses.
TEST(DeviceScannerProbe, LoopbackListenerAndClosedPort)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const int open = listener.serverPort();
    QTcpServer closer;
    ASSERT_TRUE(closer.listen(QHostAddress::LocalHost, 0));
    const int closed = closer.serverPort();
    closer.close();
    EXPECT_EQ(runTask(tcpConnectProbe(QStringLiteral("127.0.0.1"), open, std::chrono::milliseconds(500))),
              ProbeOutcome::open);
    EXPECT_EQ(runTask(tcpConnectProbe(QStringLiteral("127.0.0.1"), closed, std::chrono::milliseconds(500))),
              ProbeOutcome::refused);
    EXPECT_EQ(runTask(reverseDnsLookup(QStringLiteral("not an address"))), std::nullopt);
    const auto loopbackName = runTask(reverseDnsLookup(QStringLiteral("127.0.0.1")), std::chrono::seconds(5));
    if (loopbackName) {
        EXPECT_FALSE(loopbackName->isEmpty());
    }
}

} // namespace
} // namespace norvalin::test
