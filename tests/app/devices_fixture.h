#pragma once
// A devices page that never leaves the process: the scanner's connection attempts, reverse
// look-ups and neighbour table are answered from tables, the name browser browses a fake
// DNS-SD, and this device's address is whatever the test says.
#include "core/errors.h"
#include "services/app_services.h"
#include "tools/devices/devices_screen.h"
#include "platform/wait_point.h"
#include "support/fake_browse.h"

#include <QHash>
#include <QMap>
#include <chrono>

namespace norvalin::test {

struct FakeNetwork {
    QStringList candidates;                          // this device's LAN candidates
    QHash<QString, QHash<int, ProbeOutcome>> answers; // host -> port -> outcome; others unreachable
    QHash<QString, QString> reverseNames;
    QList<NeighbourEntry> neighbours;
    QMap<QString, QString> mdnsNames; // address -> announced name
    bool mdnsWorks = true;
    std::chrono::milliseconds sweepFloor{0};
    // While set, the search for this device's address waits (notify `release` after clearing it).
    bool holdAddress = false;
    WaitPoint release;
};

inline QCoro::Task<ProbeOutcome> fakeProbe(std::shared_ptr<FakeNetwork> net, QString host, int port)
{
    co_return net->answers.value(host).value(port, ProbeOutcome::unreachable);
}

inline QCoro::Task<std::optional<QString>> fakeReverse(std::shared_ptr<FakeNetwork> net, QString ip)
{
    if (!net->reverseNames.contains(ip)) co_return std::nullopt;
    co_return net->reverseNames.value(ip);
}

inline QCoro::Task<QList<NeighbourEntry>> fakeNeighbours(std::shared_ptr<FakeNetwork> net)
{
    QList<NeighbourEntry> entries = net->neighbours; // co_return of a member would move from it
    co_return entries;
}

inline QCoro::Task<QStringList> fakeCandidates(std::shared_ptr<FakeNetwork> net)
{
    // A plain pointer in the predicate: the frame's own copy keeps the network alive.
    FakeNetwork *held = net.get();
    if (held->holdAddress) co_await held->release.until([held] { return !held->holdAddress; });
    QStringList candidates = net->candidates; // co_return of a member would move from it
    co_return candidates;
}

inline QCoro::Task<std::unique_ptr<ServiceBrowseHandle>> fakeNameBrowse(std::shared_ptr<FakeNetwork> net)
{
    if (!net->mdnsWorks) throw Error::generic(QStringLiteral("no mDNS daemon"));
    auto browse = std::make_unique<FakeBrowse>();
    for (auto it = net->mdnsNames.begin(); it != net->mdnsNames.end(); ++it) {
        DnsSdFoundService service;
        service.name = it.value();
        service.addresses = QList<QPair<QString, DnsSdFoundService::Family>>{{it.key(), DnsSdFoundService::Family::IPv4}};
        browse->list << service;
    }
    co_return browse;
}

// A scan session over the fake network in place of the real one (the client role's browse
// stays as the root gave it).
inline void useFakeNetwork(DeviceScanSources &sources, std::shared_ptr<FakeNetwork> net)
{
    sources.lanCandidates = [net] { return fakeCandidates(net); };
    sources.names = [net] {
        return std::make_unique<MdnsNameBrowser>(
            QStringList{QStringLiteral("_http._tcp")}, [net](QString) { return fakeNameBrowse(net); },
            MdnsNameBrowser::StopBrowse{}, std::chrono::milliseconds(500));
    };
    sources.scanner = [net](std::optional<QString> localIp, std::optional<QString> selfName,
                            DeviceScanner::ServerList servers, DeviceScanner::NameMap names) {
        auto scanner = std::make_unique<DeviceScanner>(std::move(localIp), std::move(selfName), std::move(servers),
                                                       std::move(names));
        scanner->probe = [net](QString host, int port, std::chrono::milliseconds) { return fakeProbe(net, host, port); };
        scanner->nameLookup = [net](QString ip) { return fakeReverse(net, ip); };
        scanner->neighbours = [net](QString) { return fakeNeighbours(net); };
        scanner->localNetwork = [](const QString &) { return LocalNetwork{24, {}}; };
        scanner->sweepFloor = net->sweepFloor;
        return scanner;
    };
}

// The root's scans go over the fake network.
inline void useFakeNetwork(AppServices &services, std::shared_ptr<FakeNetwork> net)
{
    services.adjustDeviceScan([net](DeviceScanSources &sources) { useFakeNetwork(sources, net); });
}

inline NeighbourEntry neighbour(const QString &ip, const QString &hardware)
{
    NeighbourEntry e;
    e.interfaceIndex = 2;
    e.ip = ip;
    e.hardwareAddress = hardware;
    e.state = NeighbourState::reachable;
    return e;
}

} // namespace norvalin::test
