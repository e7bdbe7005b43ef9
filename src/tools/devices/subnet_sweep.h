#pragma once
// The device scanner: a sweep of this device's /24 with short TCP connection attempts on
// five ports, a read of the kernel's neighbour table for the devices that answered no port,
// reverse names for everything known, and one ranked list that merges the sweep with the
// Norvalin servers and mDNS names seen meanwhile.
#include "core/lan_addresses.h"
#include "protocol/discovered_server.h"
#include "platform/neighbour_table.h"
#include "platform/tcp_connect.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

namespace norvalin {

enum class ScanPhase { sweeping, resolving, done, failed };
enum class ScanFailure { noLanAddress, permissionDenied };
enum class DeviceNameSource { thisDevice, norvalin, mdns, reverseDns, none };

// The value names: "sweeping", "noLanAddress", "reverseDns", ...
QString scanPhaseName(ScanPhase phase);
QString scanFailureName(ScanFailure failure);
QString nameSourceName(DeviceNameSource source);

struct LanDevice {
    QString ip;
    std::optional<QString> name;
    DeviceNameSource nameSource = DeviceNameSource::none;
    QList<int> openPorts; // ascending, no repeats; empty when the device only refused
    bool isSelf = false;
    std::optional<DiscoveredServer> server;
    QString hardwareAddress; // "aa:bb:cc:dd:ee:ff" from the neighbour table, or empty

    // "LanDevice({ip}, {name}, {source})"
    QString toString() const;
};

struct ScanProgress {
    ScanPhase phase = ScanPhase::sweeping;
    int probed = 0;
    int total = 0;
    QList<LanDevice> devices; // ranked; empty when there is a failure
    bool probesBlocked = false;
    std::optional<ScanFailure> failure;
    std::optional<QString> scannedSubnet; // "{a}.{b}.{c}.0/24"
};

// "{a}.{b}.{c}." of a dotted quad, without leading zeros; nothing otherwise.
std::optional<QString> subnetPrefixOf(const QString &ip);
// The other 253 hosts of ip's /24, ascending; empty without a prefix.
QStringList enumerateSubnetHosts(const QString &ip);
// True when ip is an address the scan of localIp covers: inside both localIp's /24 and its
// interface's subnet (prefixLength), neither that subnet's network nor broadcast address,
// last octet 1 to 254, and not localIp itself.
bool isScannableHost(const QString &ip, const QString &localIp, int prefixLength);
// The hosts a scan of localIp sweeps: enumerateSubnetHosts narrowed by isScannableHost, without
// this machine's other addresses.
QStringList scanHosts(const QString &localIp, int prefixLength, const QStringList &ownAddresses);
// "{network}/{prefix}" of what a scan of localIp covers: its /24, or the interface's subnet
// when that is narrower ("192.168.1.64/26"); nothing without a dotted quad.
std::optional<QString> scannedSubnetOf(const QString &localIp, int prefixLength);
// Negative, 0 or positive: dotted quads octet by octet, before anything else; text otherwise.
int compareIpv4(const QString &a, const QString &b);
// The name trimmed and without trailing dots; nothing when empty or equal to ip.
std::optional<QString> normalizeHostname(const std::optional<QString> &name, const QString &ip);

struct DeviceSources {
    QMap<QString, QString> mdnsNames;         // address -> announced name
    QHash<QString, QList<int>> openPorts;     // address -> ports that accepted
    QList<DiscoveredServer> norvalinServers;
    QStringList responders;                   // addresses that answered at all, in order
    QHash<QString, QString> reverseNames;     // address -> reverse DNS name
    QHash<QString, QString> hardwareAddresses; // address -> hardware address
    std::optional<QString> localIp;
    std::optional<QString> selfName;
    int prefixLength = 24;       // of the interface carrying localIp
    QStringList ownAddresses{};  // every address of this machine
};
// The ranked device list: this device, then Norvalin servers, then the rest, each by address.
// Only addresses of the scanned subnet are listed, this machine's own ones as this device. An
// announced server is listed from its announcement; a server typed in by hand only when its
// address answered in this scan.
QList<LanDevice> mergeDevices(const DeviceSources &sources);

// What the neighbour table adds to a sweep of localIp's subnet: the scannable addresses
// (isScannableHost) whose entry the kernel confirmed (reachable, or permanent), ascending, and
// the hardware address of each. Stale, delay and probe entries are only remembered, and the
// sweep's own attempt keeps a vanished device's entry in them for seconds, so they prove
// nothing.
struct NeighbourFindings {
    QStringList answered;
    QHash<QString, QString> hardwareAddresses;
};
NeighbourFindings neighbourFindings(const QList<NeighbourEntry> &entries, const QString &localIp,
                                     int prefixLength = 24);

// Where this machine stands on the network of an address: the prefix length of the LAN
// interface carrying it and every IPv4 address of this machine.
struct LocalNetwork {
    int prefixLength = 24;
    QStringList ownAddresses;
};
// From the system's interfaces: nothing when no LAN interface (broadcast, ARP, not
// point-to-point, a prefix of at most /30) carries the address.
std::optional<LocalNetwork> systemLocalNetwork(const QString &localIp);

QCoro::Task<ProbeOutcome> tcpConnectProbe(QString host, int port, std::chrono::milliseconds timeout);
// The reverse name of a dotted quad within 2 s; nothing on failure or for a non-address.
QCoro::Task<std::optional<QString>> reverseDnsLookup(QString ip);

struct ScanState;

class DeviceScanner {
public:
    using ServerList = std::function<QList<DiscoveredServer>()>;
    using NameMap = std::function<QMap<QString, QString>()>;
    using Probe = std::function<QCoro::Task<ProbeOutcome>(QString host, int port, std::chrono::milliseconds timeout)>;
    using NameLookup = std::function<QCoro::Task<std::optional<QString>>(QString ip)>;
    using Neighbours = std::function<QCoro::Task<QList<NeighbourEntry>>(QString localIp)>;
    using LocalNetworkLookup = std::function<std::optional<LocalNetwork>(const QString &localIp)>;

    static constexpr std::array<int, 5> kPorts = {80, 443, 22, 445, 52520};
    static constexpr std::chrono::milliseconds kProbeTimeout{500};
    static constexpr int kProbeWorkers = 64;
    static constexpr int kLookupWorkers = 16;
    static constexpr int kReportEvery = 24;

    DeviceScanner(std::optional<QString> localIp, std::optional<QString> selfName, ServerList norvalinServers,
                  NameMap mdnsNames);
    ~DeviceScanner();

    // Starts the scan: sweeping snapshots, one resolving snapshot, then done or failed.
    // Destroying the sequence cancels the scan. One scan per object: a second call throws
    // "DeviceScanner runs one scan; construct a new one.".
    QCoro::AsyncGenerator<ScanProgress> scan();
    // No new attempt or look-up starts, and nothing more is reported.
    void cancel();

    std::optional<QString> scannedSubnet() const;

    // Replaceable (tests): the attempt, the reverse look-up, the neighbour table read, the
    // local network of the address (a scan without one fails with noLanAddress) and the
    // shortest sweep phase, which gives discovery and mDNS time to deliver names.
    Probe probe;
    NameLookup nameLookup;
    Neighbours neighbours;
    LocalNetworkLookup localNetwork;
    std::chrono::milliseconds sweepFloor{4000};

private:
    std::optional<QString> m_localIp;
    std::optional<QString> m_selfName;
    ServerList m_servers;
    NameMap m_names;
    std::shared_ptr<ScanState> m_state;
};

} // namespace norvalin
