#pragma once
// The application's internet controller against the private test service on loopback
// (TLS with the test CA), with a short measurement and fixed facts about this device.
#include "app_fixture.h"
#include "internet/internet_runner.h"
#include "support/async.h"
#include "support/fake_speed_service.h"

#include <chrono>

namespace norvalin::test {

struct EthernetLinkProbe : LinkProbe {
    QCoro::Task<LinkInfo> current() const override
    {
        LinkInfo wired;
        wired.kind = LinkKind::ethernet;
        wired.linkRateMbps = 1000;
        co_return wired;
    }
};

class InternetFixture : public AppFixture {
protected:
    InternetFixture()
    {
        using namespace std::chrono_literals;
        m_app.adjustInternet([this](InternetController::Collaborators &deps) {
            const InternetService service{m_service.baseUrl(), testTlsFiles().ca};
            deps.service = [service] { return InternetServiceCheck{service, {}}; };
            deps.engine = [service](const InternetTestConsent &consent) {
                InternetRunnerSettings s;
                s.service = service;
                s.streams = 2;
                // Long enough that a new TLS connection, on a loaded machine where this
                // process also serves it, is up before the phase's deadline (once an upload
                // moved nothing in 1.4 s, near the end of a full suite under the sanitizers).
                s.downloadWindow = s.uploadWindow = 900ms;
                s.grace = 1500ms;
                s.pingCount = 4;
                s.sampleInterval = 40ms;
                s.stallTimeout = 3s;
                return std::make_unique<InternetSpeedTestRunner>(consent, s);
            };
            deps.networkType = []() -> QCoro::Task<QString> { co_return QStringLiteral("ethernet"); };
            deps.networkIdentity = []() -> QCoro::Task<std::optional<QString>> {
                co_return QStringLiteral("192.168.1.0/24");
            };
            deps.linkProbe = &m_link;
        });
    }
    ~InternetFixture() override
    {
        if (InternetController *controller = m_app.services()->internetController()) {
            controller->reset();
            waitUntil([&] { return !controller->hasActiveWork() && controller->pendingFinishes() == 0; });
        }
    }

    FakeSpeedService m_service;
    EthernetLinkProbe m_link;
};

} // namespace norvalin::test
