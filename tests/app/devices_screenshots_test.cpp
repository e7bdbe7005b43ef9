// Pictures of the devices page at the window's default and minimum size, for a person to
// look at. Runs only when NORVALIN_SCREENSHOTS_DIR names a directory. Finished scans run
// over a fake network; the scan in progress is staged.
#include "devices_fixture.h"
#include "screens_fixture.h"
#include "screenshot_frame.h"
#include "support/async.h"

#include <QTest>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

LanDevice device(const char *ip, std::optional<QString> name, DeviceNameSource source, QList<int> ports = {})
{
    LanDevice d;
    d.ip = QString::fromLatin1(ip);
    d.name = std::move(name);
    d.nameSource = source;
    d.openPorts = std::move(ports);
    return d;
}

class ScreenshotsDevices : public ScreensFixture {
protected:
    void SetUp() override
    {
        m_out = screenshotsDir();
        if (m_out.isEmpty()) GTEST_SKIP() << "NORVALIN_SCREENSHOTS_DIR is not set";
        // The root's client role browses the fixture's discovery.
        m_services.adjustClient([this](ClientController::Collaborators &deps) { deps.discovery = &m_discovery; });
    }
    // The page over the state at each size, scrolled by a fraction of its length.
    void shoot(DevicesScreenState *state, const QString &name, double scrollFraction = 0)
    {
        shootAtSizes(m_engine, m_out, qmlPage("tools/devices/DevicesScreen.qml"), name,
                     [state] { return QVariantMap{{QStringLiteral("devices"), QVariant::fromValue(state)}}; },
                     [scrollFraction](QQuickItem *page) {
                         QTest::qWait(300);
                         if (scrollFraction <= 0) return;
                         for (QQuickItem *child : page->findChildren<QQuickItem *>()) {
                             if (!child->inherits("QQuickFlickable")) continue;
                             const double room = child->property("contentHeight").toDouble() - child->height();
                             child->setProperty("contentY", std::max(0.0, room * scrollFraction));
                             break;
                         }
                     });
    }
    std::unique_ptr<DevicesScreenState> stateOver(std::shared_ptr<FakeNetwork> net)
    {
        // Each state makes its scan at its start, over the network given last.
        useFakeNetwork(m_services, net);
        auto state = std::make_unique<DevicesScreenState>();
        state->setSources(m_services.devicesScreenSources());
        return state;
    }
    QString m_out;
    AppServices m_services{&m_settings, &m_history};
};

TEST_F(ScreenshotsDevices, AllStates)
{
    // A finished scan of a busy network.
    auto busy = std::make_shared<FakeNetwork>();
    busy->candidates = {QStringLiteral("192.168.1.37")};
    const QHash<int, ProbeOutcome> refusesAll{{80, ProbeOutcome::refused}, {443, ProbeOutcome::refused},
                                              {22, ProbeOutcome::refused}, {445, ProbeOutcome::refused},
                                              {52520, ProbeOutcome::refused}};
    busy->answers[QStringLiteral("192.168.1.1")] = {{80, ProbeOutcome::open}, {443, ProbeOutcome::open}, {22, ProbeOutcome::open}};
    busy->answers[QStringLiteral("192.168.1.12")] = {{80, ProbeOutcome::open}, {443, ProbeOutcome::open}};
    busy->answers[QStringLiteral("192.168.1.20")] = {{52520, ProbeOutcome::open}};
    busy->answers[QStringLiteral("192.168.1.23")] = refusesAll;
    busy->answers[QStringLiteral("192.168.1.40")] = {{22, ProbeOutcome::open}, {445, ProbeOutcome::open}, {80, ProbeOutcome::open}, {443, ProbeOutcome::open}};
    busy->answers[QStringLiteral("192.168.1.41")] = refusesAll;
    busy->mdnsNames[QStringLiteral("192.168.1.12")] = QStringLiteral("Living Room TV");
    busy->mdnsNames[QStringLiteral("192.168.1.31")] = QStringLiteral("Kitchen speaker");
    busy->reverseNames[QStringLiteral("192.168.1.1")] = QStringLiteral("router.home.arpa.");
    busy->reverseNames[QStringLiteral("192.168.1.40")] = QStringLiteral("nas.home.arpa");
    busy->neighbours = {neighbour(QStringLiteral("192.168.1.41"), QStringLiteral("3c:22:fb:09:a1:7e")),
                        neighbour(QStringLiteral("192.168.1.40"), QStringLiteral("00:11:32:5e:44:10")),
                        neighbour(QStringLiteral("192.168.1.55"), QStringLiteral("b8:27:eb:12:34:56"))};
    // The Norvalin servers discovery finds: one on a port the scan checks, one that
    // refused them all.
    publish({foundService(QStringLiteral("Study desktop"), QStringLiteral("192.168.1.20"), 52520),
             foundService(QStringLiteral("Anna's laptop"), QStringLiteral("192.168.1.23"), 52521)});
    auto done = stateOver(busy);
    done->start();
    ASSERT_TRUE(waitUntil([&] { return !done->scanning(); }));
    shoot(done.get(), QStringLiteral("devices_done"));
    shoot(done.get(), QStringLiteral("devices_done_end"), 1.0);

    // No LAN address.
    auto none = stateOver(std::make_shared<FakeNetwork>());
    none->start();
    ASSERT_TRUE(waitUntil([&] { return !none->scanning(); }));
    shoot(none.get(), QStringLiteral("devices_no_lan"));

    // Half way through the sweep, with what has answered so far, and before the first
    // progress.
    auto staged = stateOver(std::make_shared<FakeNetwork>());
    staged->start();
    ASSERT_TRUE(waitUntil([&] { return !staged->scanning(); }));
    staged->stage(std::nullopt, true);
    shoot(staged.get(), QStringLiteral("devices_starting"));
    ScanProgress sweep;
    sweep.phase = ScanPhase::sweeping;
    sweep.probed = 640;
    sweep.total = 1265;
    sweep.scannedSubnet = QStringLiteral("192.168.1.0/24");
    LanDevice self = device("192.168.1.37", m_settings.deviceName(), DeviceNameSource::thisDevice);
    self.isSelf = true;
    sweep.devices = {self, device("192.168.1.1", std::nullopt, DeviceNameSource::none, {80, 443}),
                     device("192.168.1.12", QStringLiteral("Living Room TV"), DeviceNameSource::mdns, {80})};
    staged->stage(sweep, true);
    shoot(staged.get(), QStringLiteral("devices_scanning"));

    // Blocked checks and no mDNS; then a scan blocked entirely.
    ScanProgress partial = sweep;
    partial.phase = ScanPhase::done;
    partial.probed = 1265;
    partial.probesBlocked = true;
    staged->stage(partial, false, true);
    shoot(staged.get(), QStringLiteral("devices_notices"));
    ScanProgress blocked;
    blocked.phase = ScanPhase::failed;
    blocked.probed = blocked.total = 1265;
    blocked.failure = ScanFailure::permissionDenied;
    blocked.scannedSubnet = sweep.scannedSubnet;
    staged->stage(blocked, false);
    shoot(staged.get(), QStringLiteral("devices_blocked"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

} // namespace
