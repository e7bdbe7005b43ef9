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
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>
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
        closePage();
        runTask(m_controller->stop());
    }

    // The page as the application pushes it: with a state of its own over this test's
    // controller, which goes with the page.
    QQuickItem *openPage()
    {
        auto *state = new ServerScreenState;
        state->setController(m_controller.get());
        m_keeper = std::make_shared<CountingKeeper>();
        state->setKeeper(m_keeper);
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/server/ServerScreen.qml")));
        QObject *object = component.createWithInitialProperties({{QStringLiteral("server"), QVariant::fromValue(state)}});
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        m_page = qobject_cast<QQuickItem *>(object);
        state->setParent(m_page);
        m_page->setSize(QSizeF(480, 900));
        m_state = state;
        return m_page;
    }
    void closePage()
    {
        delete m_window; // the page goes with the window it is shown in
        m_window = nullptr;
        delete m_page;
        m_page = nullptr;
    }
    // Posts a result from this device, as a client here would.
    void postResult(const char *device, const char *extra = "")
    {
        const QString body = QStringLiteral(R"({"device_name":"%1","dl_mbps":940.2,"ul_mbps":911.7,"ping_ms":0.4,"jitter_ms":0.1,"client_kind":"app"%2})")
                                 .arg(QString::fromUtf8(device), QString::fromUtf8(extra));
        const CurlResult posted = runTask(runCurl({QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                   QStringLiteral("-d"), body,
                                                   QStringLiteral("http://127.0.0.1:%1/api/result").arg(*m_controller->port())}));
        ASSERT_EQ(posted.exitCode, 0);
    }
    QQuickItem *item(const char *name) const { return findItem(m_page, QString::fromLatin1(name)); }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }

    QStringList m_addresses{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    std::chrono::milliseconds m_lookupDelay{0};
    UnknownLinkProbe m_probe;
    std::unique_ptr<ServerController> m_controller;
    QQuickWindow *m_window = nullptr;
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
    EXPECT_EQ(serverResultPing(r), QStringLiteral("ping 3 ms"));
    EXPECT_EQ(serverSameHostNote(),
              QStringLiteral("Both ends of this test were this device. This measured the software path "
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

TEST_F(ServerScreenTest, ResultFromThisDeviceShowsTheWholeNoteAtEveryWidth)
{
    openPage();
    // Shown in a window as the application shows it, so the text is laid out as drawn.
    QQmlComponent frame(&m_engine);
    frame.setData("import QtQuick\nWindow { width: 960; height: 900 }", QUrl());
    m_window = qobject_cast<QQuickWindow *>(frame.create());
    ASSERT_NE(m_window, nullptr);
    m_page->setParentItem(m_window->contentItem());
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    runTask(m_state->startAndKeepAwake());
    postResult("Laptop");
    ASSERT_TRUE(waitUntil([&] { return m_state->results()->count() == 1; }));
    ServerResultModel *results = m_state->results();
    const QModelIndex first = results->index(0);
    EXPECT_EQ(results->data(first, ServerResultModel::DeviceRole).toString(), QStringLiteral("Laptop"));
    EXPECT_EQ(results->data(first, ServerResultModel::RatesRole).toString(), QStringLiteral("940 / 912 Mbps"));
    EXPECT_TRUE(results->data(first, ServerResultModel::SameHostRole).toBool());
    ASSERT_TRUE(waitUntil([&] { return shown("resultCard"); }));
    EXPECT_EQ(item("resultPing")->property("text").toString(), QStringLiteral("ping 0 ms"));
    EXPECT_EQ(item("resultNote")->property("text").toString(), serverSameHostNote());

    // The application's smallest window and its default one; the page sits in the window
    // below the bar, as wide as it is.
    for (int width : {420, 960}) {
        SCOPED_TRACE(width);
        m_window->setWidth(width);
        m_page->setWidth(width);
        QTest::qWait(100); // laid out and drawn again
        QQuickItem *card = item("resultCard");
        QQuickItem *note = item("resultNote");
        ASSERT_TRUE(card && note && note->isVisible());
        EXPECT_FALSE(note->property("truncated").toBool());
        // Wrapped over as many lines as its width needs, each of them inside the card.
        const int lines = note->property("lineCount").toInt();
        EXPECT_GT(lines, width < 600 ? 3 : 1);
        EXPECT_GE(note->height(), note->implicitHeight());
        const QRectF inCard = note->mapRectToItem(card, QRectF(0, 0, note->width(), note->implicitHeight()));
        EXPECT_GE(inCard.top(), 0);
        EXPECT_LE(inCard.bottom(), card->height() - card->property("bottomPadding").toDouble() + 0.5);
        EXPECT_LE(inCard.right(), card->width());
        // Nothing below the card is drawn over it.
        QQuickItem *stop = item("stopButton");
        EXPECT_GE(stop->mapToItem(card, QPointF(0, 0)).y(), card->height());
    }
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// The server words a result's processor note from its own side: its own processor first.
TEST(ServerScreenWording, ProcessorNoteOfAResult)
{
    const QString mine = QStringLiteral("This device's processor may have limited this figure.");
    const QString theirs = QStringLiteral("The other device's processor may have limited this figure.");
    struct Case {
        bool server;
        bool client;
        QString note;
    };
    const Case cases[] = {{false, false, QString()}, {true, false, mine}, {false, true, theirs}, {true, true, mine}};
    for (const Case &c : cases) {
        TestResultRecord r;
        r.serverProcessorLimited = c.server;
        r.clientProcessorLimited = c.client;
        EXPECT_EQ(serverProcessorNote(r), c.note) << c.server << c.client;
    }
}

TEST_F(ServerScreenTest, ACardShowsTheProcessorNoteOnlyWhenTheResultHasOne)
{
    openPage();
    runTask(m_state->startAndKeepAwake());
    postResult("Laptop");
    postResult("Phone", R"(,"processor_limited":true)");
    ASSERT_TRUE(waitUntil([&] { return m_state->results()->count() == 2; }));
    ServerResultModel *results = m_state->results();
    EXPECT_EQ(results->data(results->index(0), ServerResultModel::ProcessorNoteRole).toString(),
              QStringLiteral("The other device's processor may have limited this figure."));
    EXPECT_EQ(results->data(results->index(1), ServerResultModel::ProcessorNoteRole).toString(), QString());
    QList<QQuickItem *> notes;
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
        if (at->objectName() == QStringLiteral("resultProcessorNote")) notes.append(at);
        for (QQuickItem *child : at->childItems()) collect(child);
    };
    ASSERT_TRUE(waitUntil([&] {
        notes.clear();
        collect(m_page);
        return notes.size() == 2;
    }));
    int visible = 0;
    for (QQuickItem *note : notes) {
        if (!note->isVisible()) continue;
        ++visible;
        EXPECT_EQ(note->property("text").toString(), QStringLiteral("The other device's processor may have limited this figure."));
    }
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(ServerScreenTest, NewResultsAreInsertedAtTheTopWithoutAReset)
{
    openPage();
    runTask(m_state->startAndKeepAwake());
    ServerResultModel *results = m_state->results();
    QSignalSpy resets(results, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(results, &QAbstractItemModel::rowsInserted);
    QSignalSpy changedRows(results, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(results, &QAbstractItemModel::rowsRemoved);
    postResult("Laptop");
    ASSERT_TRUE(waitUntil([&] { return results->count() == 1; }));
    postResult("Phone");
    ASSERT_TRUE(waitUntil([&] { return results->count() == 2; }));
    // The controller's busy polling keeps notifying; those ticks change no row.
    QTest::qWait(200);
    EXPECT_EQ(results->data(results->index(0), ServerResultModel::DeviceRole).toString(), QStringLiteral("Phone"));
    EXPECT_EQ(inserted.count(), 2);
    for (const QList<QVariant> &args : inserted) EXPECT_EQ(args.at(1).toInt(), 0) << "inserted at the top";
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changedRows.count(), 0);
    EXPECT_EQ(removed.count(), 0);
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
