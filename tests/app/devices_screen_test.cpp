// The devices page over the real scanner, name browser and client role, with a network
// made of tables: the failure card without a LAN address, a scan that finds only this
// device, every kind of card, and a test started from a card through the window.
#include "devices_fixture.h"
#include "screens_fixture.h"
#include "support/async.h"

#include <QSignalSpy>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

const QString kFirstParagraph = QStringLiteral(
    "This is a snapshot from the moment you asked, not continuous monitoring \u2014 Norvalin is not watching your "
    "network between scans.\n\n");

class DevicesScreenTest : public ScreensFixture {
protected:
    DevicesScreenTest()
    {
        // The root's client role browses the fixture's discovery.
        m_services.adjustClient([this](ClientController::Collaborators &deps) { deps.discovery = &m_discovery; });
        useFakeNetwork(m_services, m_net);
        m_devices->setSources(m_services.devicesScreenSources());
    }
    ~DevicesScreenTest() override
    {
        m_screen.reset();
        m_window.reset();
        m_devices.reset();
        QTest::qWait(20); // the browser's last stop and the scan's workers end
    }
    QQuickItem *open()
    {
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/tools/devices/DevicesScreen.qml")));
        QObject *object =
            component.createWithInitialProperties({{QStringLiteral("devices"), QVariant::fromValue(m_devices.get())}});
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        m_screen.reset(qobject_cast<QQuickItem *>(object));
        if (!m_screen) return nullptr;
        // In a window, so that the cards are laid out.
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(480, 820);
        m_screen->setParentItem(m_window->contentItem());
        m_screen->setSize(QSizeF(480, 820));
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return m_screen.get();
    }
    void holdAddress() { m_net->holdAddress = true; }
    void releaseAddress()
    {
        m_net->holdAddress = false;
        m_net->release.notify();
    }
    // The layout of the window's items is up to date.
    void laidOut() { QTest::qWait(50); }
    bool scanEnds() { return waitUntil([&] { return !m_devices->scanning(); }); }
    QQuickItem *card(const char *ip) const { return item((std::string("device_") + ip).c_str()); }
    static QString line(QQuickItem *card, const char *name)
    {
        QQuickItem *label = findItem(card, QString::fromLatin1(name));
        return label && label->isVisible() ? label->property("text").toString() : QString();
    }
    int shownCards() const
    {
        int n = 0;
        for (QQuickItem *child : item("deviceCards")->parentItem()->childItems()) {
            if (child->objectName().startsWith(QStringLiteral("device_")) && child->isVisible()) ++n;
        }
        return n;
    }

    std::shared_ptr<FakeNetwork> m_net = std::make_shared<FakeNetwork>();
    AppServices m_services{&m_settings, &m_history};
    std::unique_ptr<DevicesScreenState> m_devices = std::make_unique<DevicesScreenState>();
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(DevicesScreenTest, WithoutALanAddressOnlyTheFailureCardAndTheNoteRemain)
{
    holdAddress();
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(shown("progressArea"));
    EXPECT_EQ(text("progressText"), QStringLiteral("Working out which network this device is on..."));
    EXPECT_FALSE(item("rescanButton")->isEnabled()) << "no second scan while one runs";
    EXPECT_TRUE(text("methodNote").startsWith(kFirstParagraph + QStringLiteral("Norvalin checks the 254 addresses")));
    releaseAddress();
    ASSERT_TRUE(scanEnds());

    EXPECT_FALSE(shown("progressArea"));
    EXPECT_TRUE(item("rescanButton")->isEnabled());
    ASSERT_TRUE(shown("failureCard"));
    EXPECT_EQ(item("failureCard")->property("title").toString(), QStringLiteral("No local network to scan"));
    EXPECT_TRUE(item("failureCard")->property("body").toString().startsWith(
        QStringLiteral("This device doesn't have an address on a Wi-Fi or Ethernet network right now.")));
    for (const char *notice : {"namesLimitedNotice", "blockedNotice", "nothingElseNotice"}) {
        EXPECT_FALSE(shown(notice)) << notice;
    }
    EXPECT_EQ(shownCards(), 0);
    // Without a subnet the note says what Norvalin checks in general.
    EXPECT_EQ(text("methodNote"),
              kFirstParagraph + QStringLiteral(
                  "Norvalin checks the 254 addresses in the local range, on ports 80, 443, 22, 445, 52520, and asks "
                  "mDNS and reverse DNS for names. A device that ignores all of those will not appear. Where this "
                  "device's neighbour table knows a device's hardware address, it is shown; Norvalin does not guess "
                  "the manufacturer from it."));
    // The scan's end stopped the server browse.
    EXPECT_TRUE(waitUntil([&] { return !m_discovery.isBrowsing(); }));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(DevicesScreenTest, OnlyThisDeviceAnsweringSaysNothingElseAnsweredAndRescansAlike)
{
    m_net->candidates = {QStringLiteral("192.168.1.37"), QStringLiteral("10.0.0.4")};
    m_net->mdnsWorks = false;
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(scanEnds());

    EXPECT_FALSE(shown("failureCard"));
    ASSERT_TRUE(shown("nothingElseNotice"));
    EXPECT_EQ(item("nothingElseNotice")->property("title").toString(), QStringLiteral("Nothing else answered"));
    // No browse could start: the names are limited as well.
    EXPECT_TRUE(shown("namesLimitedNotice"));
    EXPECT_FALSE(shown("blockedNotice"));
    ASSERT_EQ(shownCards(), 1);
    QQuickItem *self = card("192.168.1.37");
    ASSERT_NE(self, nullptr) << "the first candidate is this device's address";
    laidOut();
    EXPECT_LT(item("nothingElseNotice")->y(), self->y());
    EXPECT_EQ(line(self, "deviceTitle"), m_settings.deviceName());
    EXPECT_EQ(line(self, "deviceAddressLine"), QStringLiteral("192.168.1.37 - this device"));
    EXPECT_EQ(line(self, "deviceAnswerLine"), QStringLiteral("This device, running Norvalin"));
    EXPECT_FALSE(findItem(self, QStringLiteral("testButton"))->isVisible());
    EXPECT_TRUE(text("methodNote").startsWith(kFirstParagraph + QStringLiteral(
        "Norvalin checked 192.168.1.0/24: the 254 addresses in the local range")));

    // Scanning again starts over: progress first, then the same answer.
    holdAddress();
    QMetaObject::invokeMethod(item("rescanButton"), "clicked");
    EXPECT_EQ(m_devices->scanGeneration(), 2u);
    EXPECT_TRUE(m_devices->scanning());
    EXPECT_EQ(text("progressText"), QStringLiteral("Working out which network this device is on..."));
    EXPECT_FALSE(shown("nothingElseNotice"));
    EXPECT_EQ(shownCards(), 0);
    releaseAddress();
    ASSERT_TRUE(scanEnds());
    EXPECT_TRUE(shown("nothingElseNotice"));
    EXPECT_EQ(shownCards(), 1);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(DevicesScreenTest, EachKindOfDeviceHasItsCard)
{
    m_net->candidates = {QStringLiteral("127.0.0.5")};
    m_net->sweepFloor = 100ms; // discovery's server is in by then
    const QHash<int, ProbeOutcome> refusesAll{{80, ProbeOutcome::refused},
                                              {443, ProbeOutcome::refused},
                                              {22, ProbeOutcome::refused},
                                              {445, ProbeOutcome::refused},
                                              {52520, ProbeOutcome::refused}};
    m_net->answers[QStringLiteral("127.0.0.1")] = refusesAll;
    m_net->answers[QStringLiteral("127.0.0.9")] = {{80, ProbeOutcome::open}, {443, ProbeOutcome::open}};
    m_net->answers[QStringLiteral("127.0.0.20")] = refusesAll;
    m_net->answers[QStringLiteral("127.0.0.30")] = {{22, ProbeOutcome::open}};
    m_net->mdnsNames[QStringLiteral("127.0.0.9")] = QStringLiteral("Office Printer");
    m_net->reverseNames[QStringLiteral("127.0.0.30")] = QStringLiteral("nas.lan.");
    m_net->neighbours = {neighbour(QStringLiteral("127.0.0.20"), QStringLiteral("aa:bb:cc:dd:ee:ff"))};
    publish({foundService(QStringLiteral("Desk"), QStringLiteral("127.0.0.1"), m_desk.port())});
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(scanEnds());

    EXPECT_FALSE(shown("nothingElseNotice"));
    EXPECT_FALSE(shown("namesLimitedNotice"));
    EXPECT_EQ(shownCards(), 5);
    struct Card {
        const char *ip, *title, *addressLine, *answerLine, *hardwareLine;
        bool named, testable;
    };
    const Card cards[] = {
        {"127.0.0.1", "Desk", "127.0.0.1 - Norvalin device name", "Announced Norvalin over mDNS", "", true, true},
        {"127.0.0.9", "Office Printer", "127.0.0.9 - mDNS name", "Answered on port 80, 443", "", true, false},
        {"127.0.0.20", "Unidentified device", "127.0.0.20",
         "Answered a connection attempt; no checked port was open", "Hardware address aa:bb:cc:dd:ee:ff", false, false},
        {"127.0.0.30", "nas.lan", "127.0.0.30 - reverse DNS", "Answered on port 22", "", true, false},
    };
    for (const Card &c : cards) {
        QQuickItem *found = card(c.ip);
        ASSERT_NE(found, nullptr) << c.ip;
        EXPECT_EQ(line(found, "deviceTitle"), QString::fromUtf8(c.title)) << c.ip;
        EXPECT_EQ(findItem(found, QStringLiteral("deviceTitle"))->property("font").value<QFont>().italic(), !c.named) << c.ip;
        EXPECT_EQ(line(found, "deviceAddressLine"), QString::fromUtf8(c.addressLine)) << c.ip;
        EXPECT_EQ(line(found, "deviceAnswerLine"), QString::fromUtf8(c.answerLine)) << c.ip;
        EXPECT_EQ(line(found, "deviceHardwareLine"), QString::fromUtf8(c.hardwareLine)) << c.ip;
        EXPECT_EQ(findItem(found, QStringLiteral("testButton"))->isVisible(), c.testable) << c.ip;
    }
    // This device first, then the server, then the rest by address.
    laidOut();
    EXPECT_LT(card("127.0.0.5")->y(), card("127.0.0.1")->y());
    EXPECT_LT(card("127.0.0.1")->y(), card("127.0.0.9")->y());
    EXPECT_LT(card("127.0.0.20")->y(), card("127.0.0.30")->y());
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// Closing the page mid-scan stops the server browse; the late address reaches nothing.
TEST_F(DevicesScreenTest, ClosingMidScanStopsTheBrowseAndDropsLateAnswers)
{
    m_net->candidates = {QStringLiteral("192.168.1.37")};
    holdAddress();
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return m_discovery.isBrowsing(); }));
    m_screen.reset();
    m_devices.reset(); // the page's state goes with the page
    EXPECT_TRUE(waitUntil([&] { return !m_discovery.isBrowsing(); }));
    releaseAddress();
    QTest::qWait(50);
    EXPECT_FALSE(m_discovery.isBrowsing()) << "no scan starts after the page closed";
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// The window: the home tile opens the page, and a card's "Test" opens the live test page
// with the test of that server running, through to its result.
struct WindowParts {
    std::shared_ptr<FakeNetwork> net = std::make_shared<FakeNetwork>();
    QPointer<FakeBrowse> browse;
    QList<DnsSdFoundService> found;
    NorvalinDiscovery discovery{[this](QString) -> QCoro::Task<std::unique_ptr<ServiceBrowseHandle>> {
        auto handle = std::make_unique<FakeBrowse>();
        handle->list = found;
        browse = handle.get();
        co_return handle;
    }};
    FakeHttpServer desk{deskReply};
};

class DevicesWindowTest : public WindowParts, public AppFixture {
protected:
    DevicesWindowTest()
    {
        m_app.adjustClient([this](ClientController::Collaborators &deps) {
            deps.discovery = &discovery;
            deps.runnerFactory = [](QString url) {
                return std::make_unique<SpeedTestRunner>(std::move(url), 2, 300ms, 100ms, 3, 2s);
            };
        });
        useFakeNetwork(*m_app.services(), net);
    }
    QQuickItem *currentPage() const { return qvariant_cast<QQuickItem *>(m_stack->property("currentItem")); }
    bool onPage(const char *name) const { return currentPage() && currentPage()->objectName() == QLatin1String(name); }

    QQuickItem *m_stack = nullptr;
};

TEST_F(DevicesWindowTest, TestFromACardRunsOnTheLivePage)
{
    net->candidates = {QStringLiteral("127.0.0.5")};
    net->sweepFloor = 100ms;
    net->answers[QStringLiteral("127.0.0.1")] = {{80, ProbeOutcome::refused}};
    found = {foundService(QStringLiteral("Desk"), QStringLiteral("127.0.0.1"), desk.port())};
    QQuickWindow *window = loadMain();
    ASSERT_NE(window, nullptr);
    m_stack = findItem(window, "pageStack");
    QQuickItem *tile = findItem(window, "tile_devices");
    ASSERT_TRUE(tile && tile->isEnabled());
    QMetaObject::invokeMethod(tile, "clicked");
    ASSERT_TRUE(waitUntil([&] { return onPage("devicesScreen"); }));
    QQuickItem *button = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *card = findItem(currentPage(), QStringLiteral("device_127.0.0.1"));
        button = card ? findItem(card, QStringLiteral("testButton")) : nullptr;
        return button && button->isVisible();
    }));
    QMetaObject::invokeMethod(button, "clicked");

    ASSERT_TRUE(waitUntil([&] { return onPage("liveTestScreen"); }));
    ClientController *client = m_app.clientController();
    ASSERT_TRUE(client->selected().has_value());
    EXPECT_EQ(client->selected()->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(client->selected()->port, desk.port());
    EXPECT_EQ(client->phase(), ClientController::Phase::Testing);
    ASSERT_TRUE(waitUntil([&] { return onPage("resultScreen"); }, 30s));
    EXPECT_TRUE(waitUntil([&] { return desk.requests("POST", "/api/result") > 0; })) << "the result reached the server";
    ASSERT_TRUE(waitUntil([&] { return client->pendingHistoryWrites() == 0; }));
    // The post may still wait for its answer; the run ends within the post's limit.
    waitUntil([] { return false; }, ClientController::kPostLimit + 500ms);
    // Home again: the devices page goes, and with it its scan and browses.
    QMetaObject::invokeMethod(window, "popToFirst");
    ASSERT_TRUE(waitUntil([&] { return m_stack->property("depth").toInt() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return !discovery.isBrowsing(); }));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

} // namespace
