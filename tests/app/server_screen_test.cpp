// The server page: its wording, the QR code, start and stop through a controller on
// loopback, the address chips, the received results and what leaving the page does.
#include "app_fixture.h"
#include "server_role_fixture.h"
#include "server/qr_code_item.h"
#include "server/server_screen.h"
#include "support/async.h"
#include "support/curl_runner.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include <qcoro/qcorotimer.h>
#include <unistd.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

int portBase()
{
    static const int base = 22000 + int(::getpid() % 1000) * 6;
    return base;
}

struct CountingKeeper : ForegroundKeeper {
    int engaged = 0;
    int disengaged = 0;
    QCoro::Task<void> engage() override { ++engaged; co_return; }
    QCoro::Task<void> disengage() override { ++disengaged; co_return; }
};

class ServerScreenTest : public AppFixture {
protected:
    ServerScreenTest()
    {
        auto deps = loopbackServerRole(&m_history, portBase(), [this]() -> QCoro::Task<QStringList> {
            if (m_lookupDelay.count() > 0) co_await QCoro::sleepFor(m_lookupDelay);
            co_return QStringList(m_addresses);
        }, &m_probe);
        m_controller = std::make_unique<ServerController>(std::move(deps));
    }
    ~ServerScreenTest() override
    {
        delete m_page;
        runTask(m_controller->stop());
    }

    // The page as the application pushes it, over this test's controller.
    QQuickItem *openPage()
    {
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/server/ServerScreen.qml")));
        QObject *object = component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(m_controller.get())}});
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        m_page = qobject_cast<QQuickItem *>(object);
        m_page->setSize(QSizeF(480, 900));
        m_state = m_page->property("screenState").value<ServerScreenState *>();
        m_keeper = std::make_shared<CountingKeeper>();
        m_state->setKeeper(m_keeper);
        return m_page;
    }
    void closePage()
    {
        delete m_page;
        m_page = nullptr;
    }
    QQuickItem *item(const char *name) const { return findItem(m_page, QString::fromLatin1(name)); }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }

    QStringList m_addresses{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    std::chrono::milliseconds m_lookupDelay{0};
    UnknownLinkProbe m_probe;
    std::unique_ptr<ServerController> m_controller;
    QQuickItem *m_page = nullptr;
    ServerScreenState *m_state = nullptr;
    std::shared_ptr<CountingKeeper> m_keeper;
};

} // namespace

TEST(ServerScreenWording, ResultLinesAndErrorFallback)
{
    TestResultRecord r;
    r.dlMbps = 412.5;
    r.ulMbps = 87.4;
    r.pingMs = 2.6;
    EXPECT_EQ(serverResultRates(r), QStringLiteral("413 / 87 Mbps"));
    EXPECT_EQ(serverResultSubtitle(r, false), QStringLiteral("ping 3 ms"));
    EXPECT_EQ(serverResultSubtitle(r, true),
              QStringLiteral("ping 3 ms\nBoth ends of this test were this device. This measured the software path "
                             "inside this device, not your network. Run Norvalin on a second device and test "
                             "against that for a real LAN figure."));
    EXPECT_EQ(serverErrorText(std::nullopt), QStringLiteral("Something went wrong starting the server."));
    EXPECT_EQ(serverErrorText(QString()), QStringLiteral("Something went wrong starting the server."));
    EXPECT_EQ(serverErrorText(QStringLiteral("No free port")), QStringLiteral("No free port"));
}

TEST(QrCode, EncodesAtLevelLWithTheSmallestVersion)
{
    EXPECT_FALSE(encodeQr(QString()));
    // 17 characters fit version 1 (21 modules) at level L in byte mode; 60 need version 3.
    auto small = encodeQr(QStringLiteral("http://10.0.0.2:1"));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size, 21);
    auto url = encodeQr(QStringLiteral("http://192.168.100.200:52520/").repeated(2));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->size, 29);
    EXPECT_TRUE(url->at(0, 0)); // the finder pattern's corner
}

TEST_F(ServerScreenTest, StartRunStopAndTheAddressChoice)
{
    openPage();
    EXPECT_TRUE(shown("startButton"));
    EXPECT_FALSE(shown("qrCode"));

    runTask(m_state->startAndKeepAwake());
    ASSERT_EQ(m_controller->state(), ServerController::State::running);
    EXPECT_EQ(m_keeper->engaged, 1);
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(*m_controller->port());
    EXPECT_EQ(item("serverUrl")->property("text").toString(), url);
    EXPECT_EQ(item("qrCode")->property("text").toString(), url);
    EXPECT_GT(item("qrCode")->property("modules").toInt(), 0);
    EXPECT_FALSE(shown("startButton"));
    EXPECT_TRUE(shown("stopButton"));
    EXPECT_TRUE(shown("addressChips"));

    m_state->selectAddress(QStringLiteral("127.0.0.2"));
    EXPECT_EQ(item("qrCode")->property("text").toString(), QStringLiteral("http://127.0.0.2:%1").arg(*m_controller->port()));

    runTask(m_state->stopAndRelease());
    EXPECT_EQ(m_controller->state(), ServerController::State::idle);
    EXPECT_EQ(m_keeper->disengaged, 1);
    EXPECT_TRUE(shown("startButton"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(ServerScreenTest, OneAddressShowsNoChipsAndNoneShowsThePort)
{
    m_addresses = {QStringLiteral("127.0.0.1")};
    openPage();
    runTask(m_state->startAndKeepAwake());
    EXPECT_FALSE(shown("addressChips"));
    runTask(m_controller->stop());

    m_addresses.clear();
    runTask(m_state->startAndKeepAwake());
    EXPECT_FALSE(shown("qrCode"));
    EXPECT_TRUE(shown("noAddress"));
    EXPECT_TRUE(item("noAddress")->property("text").toString().contains(QString::number(*m_controller->port())));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(ServerScreenTest, ResultFromThisDeviceCarriesTheNote)
{
    openPage();
    runTask(m_state->startAndKeepAwake());
    const QString body = QStringLiteral(R"({"device_name":"Laptop","dl_mbps":940.2,"ul_mbps":911.7,"ping_ms":0.4,"jitter_ms":0.1,"client_kind":"app"})");
    const CurlResult posted = runTask(runCurl({QStringLiteral("-d"), body,
                                         QStringLiteral("http://127.0.0.1:%1/api/result").arg(*m_controller->port())}));
    ASSERT_EQ(posted.exitCode, 0);
    ASSERT_TRUE(waitUntil([&] { return m_state->results().size() == 1; }));
    const QVariantMap card = m_state->results().first().toMap();
    EXPECT_EQ(card.value(QStringLiteral("title")).toString(), QStringLiteral("Laptop"));
    EXPECT_EQ(card.value(QStringLiteral("rates")).toString(), QStringLiteral("940 / 912 Mbps"));
    EXPECT_TRUE(card.value(QStringLiteral("sameHost")).toBool());
    EXPECT_TRUE(waitUntil([&] { return shown("resultCard"); }));
    ASSERT_NE(item("resultSubtitle"), nullptr);
    EXPECT_TRUE(item("resultSubtitle")->property("text").toString().contains(QStringLiteral("Both ends of this test were this device")));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(ServerScreenTest, LeavingDuringStartStopsAndKeepsTheDeviceFreeToSleep)
{
    openPage();
    auto keeper = m_keeper;
    m_lookupDelay = 100ms;
    m_state->start();
    ASSERT_EQ(m_controller->state(), ServerController::State::starting);
    closePage(); // the page goes while the start is still running
    EXPECT_TRUE(waitUntil([&] { return m_controller->state() == ServerController::State::idle && keeper->disengaged == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(m_controller->state(), ServerController::State::idle);
    EXPECT_EQ(keeper->engaged, 0);
}
