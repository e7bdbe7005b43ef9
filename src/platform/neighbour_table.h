#pragma once
// This device's IPv4 neighbour table (the kernel's ARP cache), read with one rtnetlink dump:
// no packet leaves the machine.
#include <QList>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

enum class NeighbourState { incomplete, reachable, stale, delay, probe, failed, noArp, permanent, none };

struct NeighbourEntry {
    int interfaceIndex = 0;
    QString ip;              // dotted IPv4
    QString hardwareAddress; // "aa:bb:cc:dd:ee:ff", or empty when the kernel has none
    NeighbourState state = NeighbourState::none;
};

// Every IPv4 entry of the table. Throws when netlink fails or limit passes first.
QCoro::Task<QList<NeighbourEntry>> readIpv4Neighbours(std::chrono::milliseconds limit = std::chrono::seconds(2));

// The index of the interface that carries the IPv4 address, or nothing.
std::optional<int> interfaceIndexOfAddress(const QString &ip);

// The entries of the interface carrying localIp; empty when no interface carries it.
QCoro::Task<QList<NeighbourEntry>> neighboursBesideAddress(QString localIp);

} // namespace norvalin
