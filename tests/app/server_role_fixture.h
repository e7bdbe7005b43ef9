#pragma once
// A server role for page tests: the real controller and server on ports of this test
// process, announcing nothing over mDNS, with the addresses and network type given.
#include "server/server_controller.h"

#include <chrono>
#include <functional>
#include <memory>

namespace norvalin::test {

// This device's link as "not recorded", answered at once.
struct UnknownLinkProbe : LinkProbe {
    QCoro::Task<LinkInfo> current() const override { co_return LinkInfo{}; }
};

inline ServerController::Collaborators loopbackServerRole(HistoryStore *history, int firstPort,
                                                          std::function<QCoro::Task<QStringList>()> addresses,
                                                          const LinkProbe *linkProbe)
{
    using namespace std::chrono_literals;
    ServerController::Collaborators deps;
    deps.deviceNameSource = [] { return QStringLiteral("Desk"); };
    deps.history = history;
    deps.serverFactory = [firstPort](ProtocolHandlers handlers) {
        auto server = std::make_unique<NorvalinServer>(std::move(handlers));
        server->firstPort = firstPort;
        server->lastPort = firstPort + 5;
        return server;
    };
    deps.advertiser = std::make_unique<NorvalinAdvertiser>(
        [](DnsSdServiceSpec) -> QCoro::Task<NorvalinAdvertiser::Handle> { co_return std::make_shared<QObject>(); },
        [](NorvalinAdvertiser::Handle) -> QCoro::Task<void> { co_return; });
    deps.addressLookup = std::move(addresses);
    deps.networkTypeLookup = []() -> QCoro::Task<QString> { co_return QStringLiteral("ethernet"); };
    deps.linkProbe = linkProbe;
    deps.busyPollInterval = 50ms;
    return deps;
}

} // namespace norvalin::test
