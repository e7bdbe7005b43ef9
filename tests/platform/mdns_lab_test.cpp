// mDNS between two lab hosts in network namespaces, each with its own avahi-daemon (see
// scripts/mdns-lab). The orchestrating test re-runs this executable inside the hosts.
#include "client/norvalin_discovery.h"
#include "core/errors.h"
#include "platform/dns_sd.h"
#include "server/norvalin_advertiser.h"
#include "monitor/private_bus.h"
#include "support/async.h"

#include <QCoreApplication>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

const QString kLabScript = QStringLiteral(NORVALIN_SOURCE_DIR "/scripts/mdns-lab");

QString childRole() { return qEnvironmentVariable("NORVALIN_MDNS_CHILD"); }

bool labAvailable(std::string *why)
{
    if (::geteuid() != 0) {
        *why = "needs root for network namespaces";
        return false;
    }
    for (const char *tool : {"/usr/sbin/avahi-daemon", "/usr/bin/dbus-daemon"}) {
        if (!QFile::exists(QString::fromLatin1(tool))) {
            *why = std::string(tool) + " is not installed";
            return false;
        }
    }
    QProcess probe;
    probe.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")});
    if (!probe.waitForFinished(5000) || probe.exitCode() != 0) {
        *why = "ip netns is not usable here";
        return false;
    }
    return true;
}

QProcess *startChild(const QString &host, const QString &role, const QString &filter)
{
    auto *process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NORVALIN_MDNS_CHILD"), role);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(kLabScript, {QStringLiteral("exec"), host, QCoreApplication::applicationFilePath(),
                                QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    return process;
}

} // namespace

TEST(MdnsLab, AnnouncementIsFoundFromTheOtherHost)
{
    if (!childRole().isEmpty()) GTEST_SKIP() << "inside a lab host";
    std::string why;
    if (!labAvailable(&why)) GTEST_SKIP() << why;
    const QString lab = QStringLiteral("nvm%1").arg(::getpid() % 100000);
    QProcess up;
    up.start(kLabScript, {QStringLiteral("up"), lab});
    ASSERT_TRUE(up.waitForFinished(30000));
    ASSERT_EQ(up.exitCode(), 0) << up.readAllStandardError().toStdString();
    struct Down {
        QString lab;
        ~Down() { QProcess::execute(kLabScript, {QStringLiteral("down"), lab}); }
    } down{lab};

    std::unique_ptr<QProcess> announcer(startChild(lab + QStringLiteral("-a"), QStringLiteral("announce"), QStringLiteral("MdnsLabChild.DISABLED_Announce")));
    std::unique_ptr<QProcess> browser(startChild(lab + QStringLiteral("-b"), QStringLiteral("browse"), QStringLiteral("MdnsLabChild.DISABLED_Browse")));
    EXPECT_TRUE(waitUntil([&] { return browser->state() == QProcess::NotRunning; }, 40s));
    const QByteArray browseLog = browser->readAll();
    EXPECT_EQ(browser->exitCode(), 0) << browseLog.toStdString();
    EXPECT_TRUE(browseLog.contains("[  PASSED  ] 1 test")) << browseLog.toStdString();
    EXPECT_TRUE(waitUntil([&] { return announcer->state() == QProcess::NotRunning; }, 40s));
    const QByteArray announceLog = announcer->readAll();
    EXPECT_EQ(announcer->exitCode(), 0) << announceLog.toStdString();
}

// Runs on lab host a (disabled: only the orchestrating test runs it): announces two servers under one name, so the second one must take
// Avahi's alternative name, and stays on the air until host b has seen them.
TEST(MdnsLabChild, DISABLED_Announce)
{
    if (childRole() != QStringLiteral("announce")) GTEST_SKIP() << "runs only inside the mDNS lab";
    NorvalinAdvertiser first;
    NorvalinAdvertiser second;
    runTask(first.start(QStringLiteral("Lab server"), 52520));
    runTask(second.start(QStringLiteral("Lab server"), 52521));
    EXPECT_TRUE(first.isAnnounced());
    EXPECT_TRUE(second.isAnnounced());
    runTask(first.start(QStringLiteral("ignored"), 1)); // already announced: nothing happens
    waitUntil([] { return false; }, 8s);
    runTask(first.stop());
    runTask(second.stop());
    EXPECT_FALSE(first.isAnnounced());
}

TEST(MdnsLabChild, DISABLED_Browse)
{
    if (childRole() != QStringLiteral("browse")) GTEST_SKIP() << "runs only inside the mDNS lab";
    NorvalinDiscovery discovery;
    runTask(discovery.start());
    const bool found = waitUntil([&] { return discovery.servers().size() >= 2; }, 20s);
    for (const auto &s : discovery.servers()) std::cout << s.toString().toStdString() << "\n";
    ASSERT_TRUE(found);
    const QList<DiscoveredServer> servers = discovery.servers();
    EXPECT_EQ(servers[0].name, QStringLiteral("Lab server"));
    EXPECT_EQ(servers[0].host, QStringLiteral("192.168.77.1"));
    EXPECT_EQ(servers[0].port, 52520);
    EXPECT_EQ(servers[0].model, QStringLiteral("linux"));
    EXPECT_EQ(servers[0].baseUrl(), QStringLiteral("http://192.168.77.1:52520"));
    EXPECT_EQ(servers[1].name, QStringLiteral("Lab server #2"));
    EXPECT_EQ(servers[1].port, 52521);
    runTask(discovery.stop());
    EXPECT_TRUE(discovery.servers().isEmpty());
}

TEST(Mdns, WithoutADaemonDiscoveryFailsClearly)
{
    if (!childRole().isEmpty()) GTEST_SKIP() << "inside a lab host";
    const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/norvalin-test-bus");
    NorvalinDiscovery discovery;
    try {
        runTask(discovery.start());
        ADD_FAILURE() << "browsing without a daemon should fail";
    } catch (const Error &e) {
        EXPECT_TRUE(e.toString().startsWith(QStringLiteral("Exception: mDNS is not available ("))) << e.toString().toStdString();
    }
    EXPECT_FALSE(discovery.isBrowsing());
    NorvalinAdvertiser advertiser;
    EXPECT_THROW(runTask(advertiser.start(QStringLiteral("x"), 1)), Error);
    EXPECT_FALSE(advertiser.isAnnounced());
    if (saved.isEmpty()) qunsetenv("DBUS_SYSTEM_BUS_ADDRESS"); else qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
}

namespace {

// Starting a browse and an announcement against whatever DBUS_SYSTEM_BUS_ADDRESS names: each
// must fail with the "not available" error within its limit while the event loop keeps
// turning (no gap between the ticks of a 20 ms timer reaches half a second).
void expectPromptFailureOnALiveLoop(const QByteArray &busAddress, Error::Kind kind)
{
    const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress);
    auto longestGap = std::make_shared<std::chrono::milliseconds>(0);
    QTimer ticker;
    auto last = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    QObject::connect(&ticker, &QTimer::timeout, [longestGap, last] {
        const auto now = std::chrono::steady_clock::now();
        *longestGap = std::max(*longestGap, std::chrono::duration_cast<std::chrono::milliseconds>(now - *last));
        *last = now;
    });
    ticker.start(20);

    for (const bool browse : {true, false}) {
        *last = std::chrono::steady_clock::now();
        *longestGap = 0ms;
        const auto started = std::chrono::steady_clock::now();
        try {
            if (browse) {
                runTask(DnsSdBrowser::browse(QStringLiteral("_norvalin._tcp")), std::chrono::seconds(30));
            } else {
                runTask(DnsSdRegistration::announce({QStringLiteral("_norvalin._tcp"), QStringLiteral("x"), 1, {}}),
                        std::chrono::seconds(30));
            }
            ADD_FAILURE() << "a bus or daemon that never answers cannot start mDNS";
        } catch (const Error &e) {
            EXPECT_TRUE(e.toString().contains(QStringLiteral("mDNS is not available ("))) << e.toString().toStdString();
            EXPECT_EQ(e.kind(), kind) << e.toString().toStdString();
        }
        const auto spent = std::chrono::steady_clock::now() - started;
        EXPECT_LT(spent, 5s) << (browse ? "browse" : "announce");
        EXPECT_LT(*longestGap, 500ms) << (browse ? "browse" : "announce");
    }
    ticker.stop();
    if (saved.isEmpty()) qunsetenv("DBUS_SYSTEM_BUS_ADDRESS"); else qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
}

// A daemon that holds its name on a working bus and takes every call without replying.
class SilentDaemon : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};

class StuckDaemon : public PrivateBusTest {};

} // namespace

// A bus that takes the connection and then never says a word.
TEST(Mdns, AStuckBusNeitherFreezesTheLoopNorOutlastsTheLimit)
{
    if (!childRole().isEmpty()) GTEST_SKIP() << "inside a lab host";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = dir.filePath(QStringLiteral("bus")).toLocal8Bit();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0); // never accepted: the kernel completes the connection
    expectPromptFailureOnALiveLoop("unix:path=" + path, Error::Kind::Timeout);
    ::close(listener);
}

TEST_F(StuckDaemon, NeitherFreezesTheLoopNorOutlastsTheLimit)
{
    if (!childRole().isEmpty()) GTEST_SKIP() << "inside a lab host";
    SilentDaemon daemon;
    ASSERT_TRUE(m_service->registerVirtualObject(QStringLiteral("/"), &daemon));
    ASSERT_TRUE(m_service->registerService(QStringLiteral("org.freedesktop.Avahi")));
    expectPromptFailureOnALiveLoop(m_address.toUtf8(), Error::Kind::Timeout);
    EXPECT_EQ(daemon.calls, 2); // asked once per start, and never set up past that
}
