#include "tools/devices/subnet_sweep.h"

#include "core/detached.h"
#include "core/errors.h"
#include "core/lan_addresses.h"
#include "core/logging.h"
#include "platform/host_lookup.h"
#include "platform/network_interfaces.h"
#include "platform/tcp_connect.h"
#include "platform/wait_point.h"

#include <QHostAddress>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <deque>

namespace norvalin {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kLookupTimeout{2000};

const QString kOneScan = QStringLiteral("DeviceScanner runs one scan; construct a new one.");

} // namespace

// What the scan's workers and its sequence share. Workers hold it too, so it outlives a
// listener that went away while attempts were in flight.
struct ScanState {
    std::optional<QString> localIp;
    std::optional<QString> selfName;
    DeviceScanner::ServerList servers;
    DeviceScanner::NameMap names;
    DeviceScanner::Probe probe;
    DeviceScanner::NameLookup nameLookup;
    LocalNetwork network;

    bool started = false;
    bool cancelled = false;
    bool closed = false;

    QHash<QString, QList<int>> openPorts;
    QStringList responders;
    QSet<QString> responderSet;
    QHash<QString, QString> reverseNames;
    QHash<QString, QString> hardwareAddresses;
    int denied = 0;
    int probed = 0;
    int total = 0;
    int lastReported = 0;

    QList<QPair<QString, int>> attempts;
    qsizetype nextAttempt = 0;
    QStringList lookups;
    qsizetype nextLookup = 0;
    int activeWorkers = 0;
    std::exception_ptr failure;

    std::deque<ScanProgress> reports;
    WaitPoint listener;

    std::optional<QString> subnet() const
    {
        if (!localIp) return std::nullopt;
        return scannedSubnetOf(*localIp, network.prefixLength);
    }

    bool addResponder(const QString &ip)
    {
        if (responderSet.contains(ip)) return false;
        responderSet.insert(ip);
        responders.append(ip);
        return true;
    }

    ScanProgress snapshot(ScanPhase phase, std::optional<ScanFailure> failure = std::nullopt) const
    {
        ScanProgress p;
        p.phase = phase;
        p.probed = probed;
        p.total = total;
        p.probesBlocked = denied > 0;
        p.failure = failure;
        p.scannedSubnet = subnet();
        if (!failure) {
            DeviceSources sources;
            sources.mdnsNames = names ? names() : QMap<QString, QString>{};
            sources.openPorts = openPorts;
            sources.norvalinServers = servers ? servers() : QList<DiscoveredServer>{};
            sources.responders = responders;
            sources.reverseNames = reverseNames;
            sources.hardwareAddresses = hardwareAddresses;
            sources.localIp = localIp;
            sources.selfName = selfName;
            sources.prefixLength = network.prefixLength;
            sources.ownAddresses = network.ownAddresses;
            p.devices = mergeDevices(sources);
        }
        return p;
    }

    void report(ScanProgress progress)
    {
        reports.push_back(std::move(progress));
        listener.notify();
    }
};

namespace {

// Counts the worker as running until it ends, however it ends.
struct WorkerScope {
    std::shared_ptr<ScanState> st;
    ~WorkerScope()
    {
        --st->activeWorkers;
        st->listener.notify();
    }
};

QCoro::Task<void> attemptWorker(std::shared_ptr<ScanState> st)
{
    WorkerScope scope{st};
    try {
        while (!st->cancelled && st->nextAttempt < st->attempts.size()) {
            const auto [ip, port] = st->attempts.at(st->nextAttempt++);
            ProbeOutcome outcome = ProbeOutcome::unreachable;
            try {
                outcome = co_await st->probe(ip, port, DeviceScanner::kProbeTimeout);
            } catch (...) {
                outcome = classifyProbeError(std::current_exception());
            }
            ++st->probed;
            bool changed = false;
            switch (outcome) {
            case ProbeOutcome::open: {
                st->addResponder(ip);
                QList<int> &ports = st->openPorts[ip];
                if (!ports.contains(port)) ports.append(port);
                changed = true;
                break;
            }
            case ProbeOutcome::refused:
                changed = st->addResponder(ip);
                break;
            case ProbeOutcome::permissionDenied:
                ++st->denied;
                break;
            case ProbeOutcome::unreachable:
                break;
            }
            if (st->cancelled || st->closed) continue;
            if (changed || st->probed - st->lastReported >= DeviceScanner::kReportEvery) {
                st->lastReported = st->probed;
                st->report(st->snapshot(ScanPhase::sweeping));
            }
        }
    } catch (...) {
        if (!st->failure) st->failure = std::current_exception();
    }
}

QCoro::Task<void> lookupWorker(std::shared_ptr<ScanState> st)
{
    WorkerScope scope{st};
    while (!st->cancelled && st->nextLookup < st->lookups.size()) {
        const QString ip = st->lookups.at(st->nextLookup++);
        try {
            const std::optional<QString> name = co_await st->nameLookup(ip);
            if (name) st->reverseNames.insert(ip, *name);
        } catch (...) {
            // A failed look-up only leaves the device without a reverse name.
        }
    }
}

// The sequence ends whichever way: closed, and cancelled if it went away mid-way.
struct CloseOnExit {
    std::shared_ptr<ScanState> st;
    ~CloseOnExit()
    {
        st->closed = true;
        st->cancelled = true;
    }
};

QCoro::AsyncGenerator<ScanProgress> runScan(std::shared_ptr<ScanState> st, DeviceScanner::Neighbours neighbours,
                                            DeviceScanner::LocalNetworkLookup localNetwork, milliseconds sweepFloor)
{
    CloseOnExit guard{st};
    // Only a LAN interface is swept: a tunnel, a point-to-point link or a /31 or /32 address
    // has no neighbours to find, and every attempt would leave through the gateway.
    const std::optional<LocalNetwork> network =
        st->localIp && localNetwork ? localNetwork(*st->localIp) : std::optional<LocalNetwork>{};
    if (network) st->network = *network;
    const QStringList hosts =
        network ? scanHosts(*st->localIp, network->prefixLength, network->ownAddresses) : QStringList{};
    if (hosts.isEmpty()) {
        co_yield st->snapshot(ScanPhase::failed, ScanFailure::noLanAddress);
        co_return;
    }
    for (const int port : DeviceScanner::kPorts) {
        for (const QString &host : hosts) st->attempts.append({host, port});
    }
    st->total = int(st->attempts.size());
    co_yield st->snapshot(ScanPhase::sweeping);

    // The sweep, with its floor beside it.
    const auto sweepStart = Clock::now();
    const int workers = int(std::min<qsizetype>(DeviceScanner::kProbeWorkers, st->attempts.size()));
    for (int i = 0; i < workers; ++i) {
        ++st->activeWorkers;
        startDetached(attemptWorker(st), QStringLiteral("DeviceScanner: connection attempts")); // runs on by itself, holding the state
    }
    for (;;) {
        co_await st->listener.until([&st] { return !st->reports.empty() || st->activeWorkers == 0 || st->cancelled; });
        while (!st->reports.empty() && !st->cancelled) {
            ScanProgress next = std::move(st->reports.front());
            st->reports.pop_front();
            co_yield next;
        }
        if (st->failure) std::rethrow_exception(st->failure);
        if (st->cancelled) co_return;
        if (st->activeWorkers == 0) break;
    }
    const auto swept = std::chrono::duration_cast<milliseconds>(Clock::now() - sweepStart);
    if (swept < sweepFloor) {
        co_await st->listener.until([&st] { return st->cancelled; }, sweepFloor - swept);
    }
    if (st->cancelled) co_return;

    // Devices that answered no port still left their hardware address with the kernel.
    if (neighbours) {
        try {
            const QList<NeighbourEntry> entries = co_await neighbours(*st->localIp);
            const NeighbourFindings found = neighbourFindings(entries, *st->localIp, st->network.prefixLength);
            for (const QString &ip : found.answered) {
                if (!st->network.ownAddresses.contains(ip)) st->addResponder(ip);
            }
            st->hardwareAddresses = found.hardwareAddresses;
        } catch (...) {
            qCWarning(lcTools).noquote() << QStringLiteral("DeviceScanner: neighbour table read failed: %1")
                                                 .arg(describeException(std::current_exception()));
        }
        if (st->cancelled) co_return;
    }

    ScanProgress resolving = st->snapshot(ScanPhase::resolving);
    // Reverse names for every device listed, and nothing beyond the scanned subnet.
    QStringList addresses;
    for (const LanDevice &device : resolving.devices) {
        if (isIpv4Literal(device.ip)) addresses.append(device.ip);
    }
    std::stable_sort(addresses.begin(), addresses.end(),
                     [](const QString &a, const QString &b) { return compareIpv4(a, b) < 0; });
    co_yield resolving;
    if (st->cancelled) co_return;
    st->lookups = addresses;
    const int lookupWorkers = int(std::min<qsizetype>(DeviceScanner::kLookupWorkers, st->lookups.size()));
    for (int i = 0; i < lookupWorkers; ++i) {
        ++st->activeWorkers;
        startDetached(lookupWorker(st), QStringLiteral("DeviceScanner: name look-ups"));
    }
    co_await st->listener.until([&st] { return st->activeWorkers == 0 || st->cancelled; });
    if (st->cancelled) co_return;

    const bool learnedNothing = st->responders.isEmpty();
    const bool anyServer = st->servers && !st->servers().isEmpty();
    const bool anyName = st->names && !st->names().isEmpty();
    if (learnedNothing && st->denied > 0 && !anyServer && !anyName) {
        co_yield st->snapshot(ScanPhase::failed, ScanFailure::permissionDenied);
    } else {
        co_yield st->snapshot(ScanPhase::done);
    }
}

} // namespace

QString scanPhaseName(ScanPhase phase)
{
    switch (phase) {
    case ScanPhase::sweeping: return QStringLiteral("sweeping");
    case ScanPhase::resolving: return QStringLiteral("resolving");
    case ScanPhase::done: return QStringLiteral("done");
    case ScanPhase::failed: return QStringLiteral("failed");
    }
    return {};
}

QString scanFailureName(ScanFailure failure)
{
    switch (failure) {
    case ScanFailure::noLanAddress: return QStringLiteral("noLanAddress");
    case ScanFailure::permissionDenied: return QStringLiteral("permissionDenied");
    }
    return {};
}

QString nameSourceName(DeviceNameSource source)
{
    switch (source) {
    case DeviceNameSource::thisDevice: return QStringLiteral("thisDevice");
    case DeviceNameSource::norvalin: return QStringLiteral("norvalin");
    case DeviceNameSource::mdns: return QStringLiteral("mdns");
    case DeviceNameSource::reverseDns: return QStringLiteral("reverseDns");
    case DeviceNameSource::none: return QStringLiteral("none");
    }
    return {};
}

QString LanDevice::toString() const
{
    return QStringLiteral("LanDevice(%1, %2, %3)")
        .arg(ip, name.value_or(QStringLiteral("Unidentified device")), nameSourceName(nameSource));
}

std::optional<QString> subnetPrefixOf(const QString &ip)
{
    const auto octets = v4Octets(ip);
    if (!octets) return std::nullopt;
    return QStringLiteral("%1.%2.%3.").arg((*octets)[0]).arg((*octets)[1]).arg((*octets)[2]);
}

bool isScannableHost(const QString &ip, const QString &localIp, int prefixLength)
{
    const auto host = v4Octets(ip);
    const auto local = v4Octets(localIp);
    if (!host || !local || host == local || prefixLength < 0 || prefixLength > kLongestLanPrefix) return false;
    if ((*host)[3] < 1 || (*host)[3] > 254) return false;
    if (!sameIpv4Network(ip, localIp, std::max(prefixLength, 24))) return false;
    if (prefixLength > 24) {
        // A subnet narrower than the /24 lies in the last octet; its network and broadcast
        // addresses are nobody's.
        const int hostMask = (1 << (32 - prefixLength)) - 1;
        const int hostBits = (*host)[3] & hostMask;
        if (hostBits == 0 || hostBits == hostMask) return false;
    }
    return true;
}

QStringList scanHosts(const QString &localIp, int prefixLength, const QStringList &ownAddresses)
{
    QStringList hosts;
    for (const QString &host : enumerateSubnetHosts(localIp)) {
        if (isScannableHost(host, localIp, prefixLength) && !ownAddresses.contains(host)) hosts << host;
    }
    return hosts;
}

std::optional<QString> scannedSubnetOf(const QString &localIp, int prefixLength)
{
    const auto local = v4Octets(localIp);
    if (!local) return std::nullopt;
    const int bits = std::clamp(prefixLength, 24, 32);
    const int network = (*local)[3] & ~((1 << (32 - bits)) - 1) & 0xff;
    return QStringLiteral("%1.%2.%3.%4/%5").arg((*local)[0]).arg((*local)[1]).arg((*local)[2]).arg(network).arg(bits);
}

QStringList enumerateSubnetHosts(const QString &ip)
{
    const auto prefix = subnetPrefixOf(ip);
    if (!prefix) return {};
    const int own = (*v4Octets(ip))[3];
    QStringList hosts;
    for (int i = 1; i <= 254; ++i) {
        if (i != own) hosts << *prefix + QString::number(i);
    }
    return hosts;
}

int compareIpv4(const QString &a, const QString &b)
{
    const auto qa = v4Octets(a);
    const auto qb = v4Octets(b);
    if (!qa && !qb) return QString::compare(a, b);
    if (!qa) return 1;
    if (!qb) return -1;
    for (size_t i = 0; i < 4; ++i) {
        if ((*qa)[i] != (*qb)[i]) return (*qa)[i] < (*qb)[i] ? -1 : 1;
    }
    return 0;
}

std::optional<QString> normalizeHostname(const std::optional<QString> &name, const QString &ip)
{
    if (!name) return std::nullopt;
    QString text = name->trimmed();
    while (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
        text = text.trimmed();
    }
    if (text.isEmpty() || text == ip) return std::nullopt;
    return text;
}

QList<LanDevice> mergeDevices(const DeviceSources &sources)
{
    if (!sources.localIp) return {};
    const QString localIp = *sources.localIp;
    auto isOwn = [&](const QString &ip) { return ip == localIp || sources.ownAddresses.contains(ip); };
    // This machine's other addresses in the subnet are listed too (as this device); an address
    // anywhere else (a container bridge, another network) is no device of this scan.
    auto inScope = [&](const QString &ip) {
        return ip == localIp || isScannableHost(ip, localIp, sources.prefixLength);
    };
    QSet<QString> answered(sources.responders.cbegin(), sources.responders.cend());
    for (auto it = sources.openPorts.cbegin(); it != sources.openPorts.cend(); ++it) answered.insert(it.key());

    QHash<QString, DiscoveredServer> serverAt;
    for (const DiscoveredServer &server : sources.norvalinServers) {
        // A server typed in by hand proves nothing by itself: it may be on another network or
        // switched off.
        if (!server.announced && !answered.contains(server.host) && !isOwn(server.host)) continue;
        if (!serverAt.contains(server.host)) serverAt.insert(server.host, server);
    }
    QStringList addresses;
    QSet<QString> seen;
    auto add = [&](const QString &ip) {
        if (inScope(ip) && !seen.contains(ip)) {
            seen.insert(ip);
            addresses.append(ip);
        }
    };
    for (const QString &ip : sources.responders) add(ip);
    for (auto it = sources.openPorts.cbegin(); it != sources.openPorts.cend(); ++it) add(it.key());
    for (auto it = serverAt.cbegin(); it != serverAt.cend(); ++it) add(it.key());
    for (auto it = sources.mdnsNames.cbegin(); it != sources.mdnsNames.cend(); ++it) add(it.key());
    add(localIp);

    const QString selfName = sources.selfName.value_or(QString()).trimmed();
    QList<LanDevice> devices;
    for (const QString &ip : addresses) {
        LanDevice d;
        d.ip = ip;
        d.isSelf = isOwn(ip);
        if (serverAt.contains(ip)) d.server = serverAt.value(ip);
        const QString serverName = d.server ? d.server->name.trimmed() : QString();
        const QString mdnsName = sources.mdnsNames.value(ip).trimmed();
        const std::optional<QString> reverse =
            sources.reverseNames.contains(ip) ? normalizeHostname(sources.reverseNames.value(ip), ip) : std::nullopt;
        if (d.isSelf && !selfName.isEmpty()) {
            d.name = selfName;
            d.nameSource = DeviceNameSource::thisDevice;
        } else if (!serverName.isEmpty()) {
            d.name = serverName;
            d.nameSource = DeviceNameSource::norvalin;
        } else if (!mdnsName.isEmpty()) {
            d.name = mdnsName;
            d.nameSource = DeviceNameSource::mdns;
        } else if (reverse) {
            d.name = reverse;
            d.nameSource = DeviceNameSource::reverseDns;
        } else {
            d.nameSource = d.isSelf ? DeviceNameSource::thisDevice : DeviceNameSource::none;
        }
        QList<int> ports = sources.openPorts.value(ip);
        std::sort(ports.begin(), ports.end());
        ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
        d.openPorts = ports;
        d.hardwareAddress = sources.hardwareAddresses.value(ip);
        devices.append(d);
    }
    auto rank = [](const LanDevice &d) { return d.isSelf ? 0 : (d.server ? 1 : 2); };
    std::stable_sort(devices.begin(), devices.end(), [&rank](const LanDevice &a, const LanDevice &b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return compareIpv4(a.ip, b.ip) < 0;
    });
    return devices;
}

NeighbourFindings neighbourFindings(const QList<NeighbourEntry> &entries, const QString &localIp, int prefixLength)
{
    NeighbourFindings found;
    for (const NeighbourEntry &entry : entries) {
        if (entry.state != NeighbourState::reachable && entry.state != NeighbourState::permanent) continue;
        if (!isScannableHost(entry.ip, localIp, prefixLength)) continue;
        if (!found.answered.contains(entry.ip)) found.answered.append(entry.ip);
        if (!entry.hardwareAddress.isEmpty()) found.hardwareAddresses.insert(entry.ip, entry.hardwareAddress);
    }
    std::sort(found.answered.begin(), found.answered.end(),
              [](const QString &a, const QString &b) { return compareIpv4(a, b) < 0; });
    return found;
}

std::optional<LocalNetwork> systemLocalNetwork(const QString &localIp)
{
    QList<InterfaceAddresses> interfaces;
    try {
        interfaces = systemIpv4Interfaces();
    } catch (...) {
        qCWarning(lcTools).noquote() << QStringLiteral("DeviceScanner: interfaces could not be listed: %1")
                                             .arg(describeException(std::current_exception()));
        return std::nullopt;
    }
    const std::optional<InterfaceAddresses> carrier = lanInterfaceCarrying(interfaces, localIp);
    if (!carrier) return std::nullopt;
    LocalNetwork network;
    network.prefixLength = carrier->prefixLengthOf(localIp);
    for (const InterfaceAddresses &iface : interfaces) network.ownAddresses << iface.addresses;
    return network;
}

QCoro::Task<ProbeOutcome> tcpConnectProbe(QString host, int port, milliseconds timeout)
{
    try {
        co_await tcpConnectHost(host, quint16(port), timeout);
    } catch (...) {
        co_return classifyProbeError(std::current_exception());
    }
    co_return ProbeOutcome::open;
}

QCoro::Task<std::optional<QString>> reverseDnsLookup(QString ip)
{
    if (!isIpv4Literal(ip)) co_return std::nullopt;
    co_return co_await lookupReverseName(QHostAddress(ip), kLookupTimeout);
}

DeviceScanner::DeviceScanner(std::optional<QString> localIp, std::optional<QString> selfName,
                             ServerList norvalinServers, NameMap mdnsNames)
    : probe(&tcpConnectProbe)
    , nameLookup(&reverseDnsLookup)
    , neighbours(&neighboursBesideAddress)
    , localNetwork(&systemLocalNetwork)
    , m_localIp(std::move(localIp))
    , m_selfName(std::move(selfName))
    , m_servers(std::move(norvalinServers))
    , m_names(std::move(mdnsNames))
    , m_state(std::make_shared<ScanState>())
{
}

DeviceScanner::~DeviceScanner() { m_state->cancelled = true; }

QCoro::AsyncGenerator<ScanProgress> DeviceScanner::scan()
{
    if (m_state->started) throw Error::state(kOneScan);
    m_state->started = true;
    m_state->localIp = m_localIp;
    m_state->selfName = m_selfName;
    m_state->servers = m_servers;
    m_state->names = m_names;
    m_state->probe = probe;
    m_state->nameLookup = nameLookup;
    return runScan(m_state, neighbours, localNetwork, sweepFloor);
}

void DeviceScanner::cancel()
{
    m_state->cancelled = true;
    m_state->listener.notify();
}

std::optional<QString> DeviceScanner::scannedSubnet() const
{
    if (!m_localIp) return std::nullopt;
    if (m_state->started) return m_state->subnet();
    return scannedSubnetOf(*m_localIp, 24);
}

} // namespace norvalin
