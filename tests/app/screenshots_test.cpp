// Pictures of every page in its states, for a person to look at. Runs only when
// NORVALIN_SCREENSHOTS_DIR names a directory (scripts/screenshots sets it).
#include "core/link_chip.h"
#include "screens_fixture.h"
#include "screenshot_frame.h"
#include "server_role_fixture.h"
#include "support/async.h"
#include "support/curl_runner.h"
#include "server/server_screen.h"

#include <QTest>
#include <functional>
#include <unistd.h>

using namespace norvalin;
using namespace norvalin::test;

namespace {

struct FixedLinkProbe : LinkProbe {
    QCoro::Task<LinkInfo> current() const override
    {
        LinkInfo wired;
        wired.kind = LinkKind::ethernet;
        wired.linkRateMbps = 1000;
        co_return wired;
    }
};

class Screenshots : public norvalin::test::ScreensFixture {
protected:
    void SetUp() override
    {
        m_out = screenshotsDir();
        if (m_out.isEmpty()) GTEST_SKIP() << "NORVALIN_SCREENSHOTS_DIR is not set (scripts/screenshots sets it)";
    }
    void save(QQuickWindow *window, const QString &name) { savePicture(window, m_out, name); }
    // The page in a window of its own over the server role's state when given, the client
    // role's otherwise; prepare runs on the page before the picture is taken.
    void shoot(const char *page, const QString &name, ServerScreenState *server = nullptr,
               const std::function<void(QQuickItem *)> &prepare = {}, QSize size = {480, 820})
    {
        const QVariantMap properties = server ? QVariantMap{{QStringLiteral("server"), QVariant::fromValue(server)}}
                                              : QVariantMap{{QStringLiteral("client"), QVariant::fromValue(&m_state)}};
        shootPage(m_engine, m_out, {qmlPage(page), properties, name, size, prepare});
    }
    QString m_out;
};

} // namespace

TEST_F(Screenshots, AllPages)
{
    QQuickWindow *main = loadMain();
    ASSERT_NE(main, nullptr);
    save(main, QStringLiteral("home_empty"));
    runTask(m_history.insert(QStringLiteral("sent"), QStringLiteral("Study PC"), QStringLiteral("app"),
                             QStringLiteral("client"), QStringLiteral("wifi"), std::nullopt, 412.4, 388.1, 2.1, 0.4));
    QMetaObject::invokeMethod(findItem(main, "homeScreen"), "refreshPreview");
    main->resize(480, 820);
    save(main, QStringLiteral("home_preview_narrow"));

    // The server role on loopback ports, announcing nothing, with one result received.
    FixedLinkProbe probe;
    ServerController server(loopbackServerRole(&m_history, 22000 + int(::getpid() % 1000) * 6, []() -> QCoro::Task<QStringList> {
        co_return QStringList{QStringLiteral("192.168.1.20")};
    }, &probe));
    // A state per page, as the application makes one: its end stops the server role.
    const auto serverShot = [&](const QString &name) {
        ServerScreenState state;
        state.setController(&server);
        shoot("server/ServerScreen.qml", name, &state);
    };
    serverShot(QStringLiteral("server_idle"));
    runTask(server.start());
    ASSERT_TRUE(server.port());
    const int port = *server.port();
    const QString body = QStringLiteral(R"({"device_name":"Study PC","dl_mbps":412.4,"ul_mbps":388.1,)"
                                        R"("ping_ms":2.1,"jitter_ms":0.4,"client_kind":"app"})");
    runTask(runCurl({QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-d"), body,
                     QStringLiteral("http://127.0.0.1:%1/api/result").arg(port)}));
    serverShot(QStringLiteral("server_running"));
    // The shot's state stopped the role on its end: run it again for the next one.
    runTask(server.start());
    ASSERT_TRUE(server.port());
    const QString limited = QStringLiteral(R"({"device_name":"Old tablet","dl_mbps":96.3,"ul_mbps":41.8,)"
                                           R"("ping_ms":6.4,"jitter_ms":1.2,"client_kind":"app","processor_limited":true})");
    runTask(runCurl({QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-d"), limited,
                     QStringLiteral("http://127.0.0.1:%1/api/result").arg(*server.port())}));
    serverShot(QStringLiteral("server_processor_note"));
    runTask(server.stop());

    // The client pages over the client role and servers on loopback addresses.
    shoot("client/DiscoveryScreen.qml", QStringLiteral("discovery_empty"));
    publish({foundService(QStringLiteral("Desk"), QStringLiteral("127.0.0.1"), m_desk.port()),
                       foundService(QStringLiteral("Living room TV box"), QStringLiteral("127.0.0.31"), 52520),
                       foundService(QStringLiteral("Attic"), QStringLiteral("127.0.0.44"), 8080)});
    m_state.select(1);
    shoot("client/DiscoveryScreen.qml", QStringLiteral("discovery_list"));
    // The address dialog open on the list, in the state `fill` leaves it in.
    const auto withDialog = [](std::function<void(QObject *)> fill) {
        return [fill](QQuickItem *page) {
            ASSERT_NE(page, nullptr);
            QMetaObject::invokeMethod(page, "openManualDialog");
            auto *dialog = page->findChild<QObject *>(QStringLiteral("manualDialog"));
            ASSERT_NE(dialog, nullptr);
            waitUntil([&] { return dialog->property("opened").toBool(); });
            fill(dialog);
        };
    };
    shoot("client/DiscoveryScreen.qml", QStringLiteral("manual_address_error"), nullptr, withDialog([](QObject *dialog) {
        dialog->setProperty("errorText", QStringLiteral("Could not reach a Norvalin server at 192.168.1.50:52520"));
    }));
    FakeHttpServer silent([](const FakeRequest &) {
        FakeReply r;
        r.silent = true;
        return r;
    });
    shoot("client/DiscoveryScreen.qml", QStringLiteral("manual_address_checking"), nullptr, withDialog([&](QObject *dialog) {
        dialog->findChild<QObject *>(QStringLiteral("hostField"))->setProperty("text", QStringLiteral("127.0.0.1"));
        dialog->findChild<QObject *>(QStringLiteral("portField"))->setProperty("text", QString::number(silent.port()));
        QMetaObject::invokeMethod(dialog, "submit"); // the server never answers
    }));

    // A test with longer phases, pictured in its download and its upload.
    m_phaseWindow = std::chrono::milliseconds(3000);
    m_desk.setHandler(deskReply);
    startTest(m_desk);
    const auto when = [&](double progress) {
        return [&, progress](QQuickItem *) { waitUntil([&] { return m_state.progress() >= progress; }, std::chrono::seconds(20)); };
    };
    shoot("client/LiveTestScreen.qml", QStringLiteral("live_download"), nullptr, when(0.3));
    shoot("client/LiveTestScreen.qml", QStringLiteral("live_upload"), nullptr, when(0.75));
    ASSERT_TRUE(waitUntil([&] { return m_state.hasReport(); }, std::chrono::seconds(20)));
    shoot("client/ResultScreen.qml", QStringLiteral("result_same_device"));
    // The top at the smallest window, then the plots scrolled into view at both sizes.
    shoot("client/ResultScreen.qml", QStringLiteral("result_same_device_minimum"), nullptr, {}, {420, 560});
    const auto toPlots = [](QQuickItem *page) { scrollPageTo(page, "resultPlots"); };
    shoot("client/ResultScreen.qml", QStringLiteral("result_plots"), nullptr, toPlots);
    shoot("client/ResultScreen.qml", QStringLiteral("result_plots_minimum"), nullptr, toPlots, {420, 560});

    // A server that says its processor is flat out on every throughput reply.
    FakeHttpServer busyDesk([](const FakeRequest &r) {
        FakeReply reply = deskReply(r);
        if (r.path == "/api/garbage" || r.method == "POST") reply.headers.emplace_back("x-norvalin-server-cpu", "0.98");
        return reply;
    });
    m_phaseWindow = std::chrono::milliseconds(600);
    m_state.backToBrowsing();
    startTest(busyDesk);
    ASSERT_TRUE(waitUntil([&] { return m_state.hasReport() && !m_state.processorNote().isEmpty(); }, std::chrono::seconds(20)));
    shoot("client/ResultScreen.qml", QStringLiteral("result_processor_note"));

    FakeHttpServer dropsDownloads([](const FakeRequest &r) {
        FakeReply reply = deskReply(r);
        if (r.path == "/api/garbage") reply.stallBody = true;
        return reply;
    });
    m_phaseWindow = std::chrono::milliseconds(300);
    startTest(dropsDownloads);
    ASSERT_TRUE(waitUntil([&] { return m_state.phase() == ClientScreenState::Phase::Error; }, std::chrono::seconds(20)));
    shoot("client/LiveTestScreen.qml", QStringLiteral("live_error"));
    m_state.backToBrowsing();
    shoot("client/ResultScreen.qml", QStringLiteral("result_gone"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// The focus ring as the keyboard leaves it on a list card, a button and a field.
TEST_F(Screenshots, FocusRings)
{
    publish({foundService(QStringLiteral("Desk"), QStringLiteral("127.0.0.1"), m_desk.port()),
             foundService(QStringLiteral("Attic"), QStringLiteral("127.0.0.44"), 8080)});
    const auto focusing = [](const char *name) {
        return [name](QQuickItem *page) {
            ASSERT_NE(page, nullptr);
            QQuickItem *item = findItem(page, QString::fromLatin1(name));
            ASSERT_NE(item, nullptr) << name;
            item->forceActiveFocus(Qt::TabFocusReason);
        };
    };
    shoot("client/DiscoveryScreen.qml", QStringLiteral("focus_list_card"), nullptr, focusing("serverCard"));
    shoot("client/DiscoveryScreen.qml", QStringLiteral("focus_button"), nullptr, focusing("manualButton"));
    shoot("client/DiscoveryScreen.qml", QStringLiteral("focus_field"), nullptr, [](QQuickItem *page) {
        ASSERT_NE(page, nullptr);
        QMetaObject::invokeMethod(page, "openManualDialog");
        auto *dialog = page->findChild<QObject *>(QStringLiteral("manualDialog"));
        ASSERT_NE(dialog, nullptr);
        waitUntil([&] { return dialog->property("opened").toBool(); });
        auto *host = dialog->findChild<QQuickItem *>(QStringLiteral("hostField"));
        ASSERT_NE(host, nullptr);
        host->forceActiveFocus(Qt::TabFocusReason);
        host->setProperty("text", QStringLiteral("192.168.1."));
    });
}
