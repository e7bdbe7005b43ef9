#pragma once
// The client pages over the real client role: a ClientController whose discovery is fed
// by the test, whose servers are fake HTTP servers on 127.0.0.1 and whose measurement is
// short, with the pages' ClientScreenState over it; and a loader for one page.
#include "app_fixture.h"
#include "client/client_controller.h"
#include "client/client_screen_state.h"
#include "client/lan_runner.h"
#include "support/fake_browse.h"
#include "support/fake_http_server.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include <chrono>

namespace norvalin::test {

// This device on 5 GHz Wi-Fi.
struct WifiLinkProbe : LinkProbe {
    QCoro::Task<LinkInfo> current() const override
    {
        LinkInfo own;
        own.kind = LinkKind::wifi;
        own.wifiStandard = QStringLiteral("802.11ax");
        own.wifiBandMhz = 5180;
        own.linkRateMbps = 1201;
        co_return own;
    }
};

// "Desk", a wired server, speaking the measurement protocol.
inline FakeReply deskReply(const FakeRequest &request)
{
    if (request.path == "/api/info") {
        return FakeReply::ok(R"({"name":"Desk","model":"linux","network_type":"ethernet","version":"1",)"
                             R"("same_host":false,"link":{"kind":"ethernet","link_rate_mbps":1000}})");
    }
    if (request.path == "/api/result") return FakeReply::ok(R"({"success":true})");
    return FakeHttpServer::protocolReply(request);
}

class ScreensFixture : public AppFixture {
protected:
    ScreensFixture()
    {
        using namespace std::chrono_literals;
        ClientController::Collaborators deps;
        deps.deviceNameSource = [] { return QStringLiteral("Laptop"); };
        deps.discovery = &m_discovery;
        deps.history = &m_history;
        deps.runnerFactory = [this](QString url) {
            return std::make_unique<SpeedTestRunner>(std::move(url), 2, m_phaseWindow, 100ms, 3, 2s);
        };
        deps.networkIdentity = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("10.0.0.0/24"); };
        deps.lanCandidates = []() -> QCoro::Task<QStringList> { co_return QStringList{}; };
        deps.linkProbe = &m_probe;
        m_controller = std::make_unique<ClientController>(std::move(deps));
        m_state.setController(m_controller.get());
    }
    ~ScreensFixture() override
    {
        m_screen.reset();
        m_controller->dispose();
        // Disposing closes the controller's connections: a run a test left waiting on one
        // (a cancelled test, a post in flight) is failed and ends on the next turns of the
        // loop, releasing its frame, before the controller goes.
        QTest::qWait(50);
    }

    QQuickItem *openScreen(const char *file)
    {
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/") + QString::fromLatin1(file)));
        QObject *object =
            component.createWithInitialProperties({{QStringLiteral("client"), QVariant::fromValue(&m_state)}});
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        m_screen.reset(qobject_cast<QQuickItem *>(object));
        if (m_screen) m_screen->setSize(QSizeF(480, 820));
        return m_screen.get();
    }
    QQuickItem *item(const char *name) const { return findItem(m_screen.get(), QString::fromLatin1(name)); }
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    // Selects the server and starts a test against it; the test runs on by itself.
    void startTest(const FakeHttpServer &server)
    {
        m_controller->select(DiscoveredServer{{}, {}, QStringLiteral("127.0.0.1"), server.port()});
        m_state.runTest();
    }

    std::chrono::milliseconds m_phaseWindow{300}; // each throughput phase
    // What discovery finds, for this browse and the ones after it (each page browses anew).
    void publish(QList<DnsSdFoundService> services)
    {
        m_found = services;
        if (m_browse) m_browse->publish(std::move(services));
    }

    QList<DnsSdFoundService> m_found;
    QPointer<FakeBrowse> m_browse; // the current browse, while there is one
    NorvalinDiscovery m_discovery{[this](QString) -> QCoro::Task<std::unique_ptr<ServiceBrowseHandle>> {
        auto handle = std::make_unique<FakeBrowse>();
        handle->list = m_found;
        m_browse = handle.get();
        co_return handle;
    }};
    WifiLinkProbe m_probe;
    FakeHttpServer m_desk{deskReply};
    std::unique_ptr<ClientController> m_controller;
    ClientScreenState m_state;
    std::unique_ptr<QQuickItem> m_screen;
};

} // namespace norvalin::test
