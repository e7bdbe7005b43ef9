#include "platform/network_facts.h"

#include "core/lan_addresses.h"
#include "platform/link_details_linux.h"
#include "platform/network_interfaces.h"
#include "platform/network_manager.h"

namespace norvalin {

namespace {

using namespace std::chrono_literals;

// Per D-Bus call; NetworkManager answers property reads at once when it runs.
constexpr auto kNetworkManagerLimit = 1000ms;

ConnectionKind connectionKindFor(InterfaceKind kind)
{
    switch (kind) {
    case InterfaceKind::wired:
        return ConnectionKind::ethernet;
    case InterfaceKind::wireless:
        return ConnectionKind::wifi;
    case InterfaceKind::wwan:
        return ConnectionKind::mobile;
    case InterfaceKind::other:
        break;
    }
    return ConnectionKind::other;
}

} // namespace

QCoro::Task<QStringList> detectLanIpv4Candidates()
{
    co_return lanIpv4Candidates(systemIpv4Interfaces());
}

QCoro::Task<std::optional<QString>> currentNetworkIdentity()
{
    const QStringList candidates = co_await detectLanIpv4Candidates();
    if (candidates.isEmpty()) co_return std::nullopt;
    co_return networkIdentityForIpv4(candidates.first());
}

QCoro::Task<QList<ConnectionKind>> activeConnectionKinds()
{
    const auto managed = co_await networkManagerConnectionKinds(QDBusConnection::systemBus(), kNetworkManagerLimit);
    // NetworkManager may run without managing the interfaces in use (set up by hand or by
    // another service); then the interfaces themselves tell.
    if (managed && !managed->isEmpty()) co_return *managed;

    const QList<InterfaceAddresses> interfaces = systemIpv4Interfaces();
    const QStringList candidates = lanIpv4Candidates(interfaces);
    if (candidates.isEmpty()) co_return {};
    const auto name = interfaceCarrying(interfaces, candidates.first());
    if (!name) co_return {};
    co_return {connectionKindFor(readSysfsInterface(*name).kind)};
}

QCoro::Task<QString> currentNetworkType(ConnectionKindLookup lookup)
{
    QList<ConnectionKind> kinds;
    if (lookup) {
        kinds = co_await lookup();
    } else {
        kinds = co_await activeConnectionKinds();
    }
    co_return networkTypeForKinds(kinds);
}

} // namespace norvalin
