// The device scanner and the ping monitor on a LAN of namespaces: hosts that listen, refuse,
// drop every TCP packet, run a Norvalin server or announce a name over mDNS.
#include "command_runner.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace norvalin::test;
using json = nlohmann::ordered_json;

namespace {

const QString kLabScript = QStringLiteral(NORVALIN_SOURCE_DIR "/tests/cli/tools_lab.sh");

struct LabRun {
    int exitCode = -1;
    QString out;
    QString err;
};

LabRun runLab(const QStringList &args, const QTemporaryDir &home, int limitMs = 90000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("NORVALIN_BINARY"), QStringLiteral(NORVALIN_BINARY));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("bash"), QStringList{kLabScript} + args);
    LabRun r;
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "tools_lab.sh " << args.join(u' ').toStdString() << " did not finish";
        return r;
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

// The lab, removed again however the test ends.
struct Lab {
    QString name = QStringLiteral("nvtools%1").arg(::getpid() % 100000);
    QTemporaryDir home;
    ~Lab() { runLab({QStringLiteral("down"), name}, home); }
    QString host(int octet) const { return QStringLiteral("%1-h%2").arg(name).arg(octet); }
};

// The first of the tools that is not installed, or nothing.
QString missingTool(std::initializer_list<const char *> tools)
{
    for (const char *tool : tools) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()
            && QStandardPaths::findExecutable(QLatin1String(tool), {QStringLiteral("/usr/sbin")}).isEmpty()) {
            return QLatin1String(tool);
        }
    }
    return {};
}

std::vector<json> jsonLines(const QString &out)
{
    std::vector<json> lines;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        lines.push_back(json::parse(line.toStdString()));
    }
    return lines;
}

} // namespace

TEST(ToolsLab, ScanFindsExactlyTheLiveHostsAndPingTimesThem)
{
    if (const QString reason = TestNamespace::unavailableReason(); !reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
    if (const QString tool = missingTool({"avahi-daemon", "avahi-publish", "dbus-daemon", "python3"}); !tool.isEmpty()) {
        GTEST_SKIP() << tool.toStdString() << " is not installed";
    }
    Lab lab;
    ASSERT_TRUE(lab.home.isValid());
    const LabRun up = runLab({QStringLiteral("up"), lab.name, QStringLiteral("10.215.0"), QStringLiteral("2:scan"),
                           QStringLiteral("11:listen:80,22,445"), QStringLiteral("12:refuse"), QStringLiteral("13:silent"),
                           QStringLiteral("14:serve:Lab Server"), QStringLiteral("15:mdns:Kitchen Printer")},
                          lab.home);
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    ASSERT_EQ(runLab({QStringLiteral("exec"), lab.host(2), QStringLiteral(NORVALIN_BINARY), QStringLiteral("settings"),
                      QStringLiteral("name"), QStringLiteral("Scanner")},
                     lab.home)
                  .exitCode,
              0);

    const LabRun scan = runLab({QStringLiteral("exec"), lab.host(2), QStringLiteral(NORVALIN_BINARY), QStringLiteral("scan"),
                             QStringLiteral("--json")},
                            lab.home);
    ASSERT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    const json result = json::parse(scan.out.toStdString());
    EXPECT_EQ(result["phase"], "done");
    EXPECT_EQ(result["subnet"], "10.215.0.0/24");
    EXPECT_EQ(result["probed"], 1265);
    EXPECT_EQ(result["probes_blocked"], false);
    // Not a terminal: a few plain progress lines, not one per report.
    EXPECT_TRUE(scan.err.contains(QStringLiteral("of 1265 probes"))) << scan.err.toStdString();
    EXPECT_LT(scan.err.count(QLatin1Char('\n')), 12) << scan.err.toStdString();

    std::vector<std::string> ips;
    for (const json &d : result["devices"]) ips.push_back(d["ip"]);
    const std::vector<std::string> expected = {"10.215.0.2", "10.215.0.14", "10.215.0.11",
                                               "10.215.0.12", "10.215.0.13", "10.215.0.15"};
    ASSERT_EQ(ips, expected) << result.dump(2);
    const json &devices = result["devices"];
    const QRegularExpression mac(QStringLiteral("^([0-9a-f]{2}:){5}[0-9a-f]{2}$"));

    EXPECT_EQ(devices[0]["this_device"], true);
    EXPECT_EQ(devices[0]["name"], "Scanner");
    EXPECT_EQ(devices[0]["name_source"], "thisDevice");

    EXPECT_EQ(devices[1]["name"], "Lab Server");
    EXPECT_EQ(devices[1]["name_source"], "norvalin");
    EXPECT_EQ(devices[1]["open_ports"], json::array({52520}));
    EXPECT_EQ(devices[1]["norvalin_server"]["base_url"], "http://10.215.0.14:52520");

    EXPECT_EQ(devices[2]["open_ports"], json::array({22, 80, 445}));
    EXPECT_EQ(devices[2]["name"], "h11.lab");
    EXPECT_EQ(devices[2]["name_source"], "reverseDns");
    EXPECT_EQ(devices[3]["open_ports"], json::array());
    EXPECT_EQ(devices[3]["name"], "h12.lab");

    // The silent host answered no port; only the neighbour table knew it.
    EXPECT_EQ(devices[4]["open_ports"], json::array());
    ASSERT_TRUE(devices[4]["hardware_address"].is_string());
    EXPECT_TRUE(mac.match(QString::fromStdString(devices[4]["hardware_address"])).hasMatch());

    EXPECT_EQ(devices[5]["name"], "Kitchen Printer");
    EXPECT_EQ(devices[5]["name_source"], "mdns");
    for (size_t i = 1; i < devices.size(); ++i) {
        EXPECT_TRUE(devices[i]["hardware_address"].is_string()) << devices[i].dump();
        EXPECT_EQ(devices[i]["this_device"], false);
    }

    // The ping monitor: a listener connects, a host without one refuses (and answers), a
    // host that drops everything gives no answer.
    const LabRun open = runLab({QStringLiteral("exec"), lab.host(2), QStringLiteral(NORVALIN_BINARY), QStringLiteral("ping"),
                             QStringLiteral("10.215.0.11:80"), QStringLiteral("--count"), QStringLiteral("3"),
                             QStringLiteral("--json")},
                            lab.home);
    ASSERT_EQ(open.exitCode, 0) << open.err.toStdString();
    const std::vector<json> openLines = jsonLines(open.out);
    ASSERT_EQ(openLines.size(), 4u) << open.out.toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(openLines[size_t(i)]["seq"], i + 1);
        EXPECT_EQ(openLines[size_t(i)]["outcome"], "connected");
        EXPECT_TRUE(openLines[size_t(i)]["rtt_ms"].is_number());
    }
    EXPECT_EQ(openLines[3]["event"], "summary");
    EXPECT_EQ(openLines[3]["sent"], 3);
    EXPECT_EQ(openLines[3]["loss_percent"], 0.0);

    const LabRun refused = runLab({QStringLiteral("exec"), lab.host(2), QStringLiteral(NORVALIN_BINARY), QStringLiteral("ping"),
                                QStringLiteral("10.215.0.12"), QStringLiteral("--count"), QStringLiteral("2")},
                               lab.home);
    EXPECT_EQ(refused.exitCode, 0) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.contains(QStringLiteral("probe 2 to 10.215.0.12:443: refused (host answered) in ")))
        << refused.out.toStdString();
    EXPECT_TRUE(refused.out.contains(QStringLiteral("Every probe was answered"))) << refused.out.toStdString();

    const LabRun silent = runLab({QStringLiteral("exec"), lab.host(2), QStringLiteral(NORVALIN_BINARY), QStringLiteral("ping"),
                               QStringLiteral("10.215.0.13:80"), QStringLiteral("--count"), QStringLiteral("1")},
                              lab.home);
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_TRUE(silent.out.contains(QStringLiteral("probe 1 to 10.215.0.13:80: no answer"))) << silent.out.toStdString();
    EXPECT_TRUE(silent.out.contains(QStringLiteral("1 of 1 probes got no answer."))) << silent.out.toStdString();
}

namespace {

// Counts the TCP packets a lab host sends out of its LAN interface.
struct TcpCounter {
    const Lab &lab;
    QString host;
    int packets() const
    {
        const LabRun list = runLab({QStringLiteral("exec"), host, QStringLiteral("nft"), QStringLiteral("list"),
                                    QStringLiteral("chain"), QStringLiteral("inet"), QStringLiteral("nvcount"),
                                    QStringLiteral("out")},
                                   lab.home);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("packets (\\d+)")).match(list.out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
};

LabRun inHost(const Lab &lab, int octet, const QString &command)
{
    return runLab({QStringLiteral("exec"), lab.host(octet), QStringLiteral("sh"), QStringLiteral("-c"), command}, lab.home);
}

} // namespace

// A device that was unplugged leaves a stale neighbour entry that the sweep's own attempt
// keeps alive: it is no device. And a link that is no LAN (a point-to-point address, a /32,
// a link without ARP) is never swept, even with a route that would carry every attempt away.
TEST(ToolsLab, ScanListsNoGhostsAndNeverLeavesTheLink)
{
    if (const QString reason = TestNamespace::unavailableReason(); !reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
    if (const QString tool = missingTool({"nft", "python3"}); !tool.isEmpty()) {
        GTEST_SKIP() << tool.toStdString() << " is not installed";
    }
    Lab lab;
    ASSERT_TRUE(lab.home.isValid());
    const LabRun up = runLab({QStringLiteral("up"), lab.name, QStringLiteral("10.217.0"), QStringLiteral("2:refuse"),
                              QStringLiteral("11:listen:80")},
                             lab.home);
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    const QStringList scanArgs = {QStringLiteral("exec"), lab.host(2), QStringLiteral(NORVALIN_BINARY),
                                  QStringLiteral("scan"), QStringLiteral("--json")};

    // The ghost: 10.217.0.20 was here a while ago and is gone.
    ASSERT_EQ(inHost(lab, 2, QStringLiteral("ip neigh replace 10.217.0.20 lladdr 02:00:00:00:00:20 nud stale dev lan0"))
                  .exitCode,
              0);
    const LabRun scan = runLab(scanArgs, lab.home);
    ASSERT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    const json result = json::parse(scan.out.toStdString());
    std::vector<std::string> ips;
    for (const json &d : result["devices"]) ips.push_back(d["ip"]);
    EXPECT_EQ(ips, (std::vector<std::string>{"10.217.0.2", "10.217.0.11"})) << result.dump(2);

    TcpCounter counter{lab, lab.host(2)};
    const struct {
        const char *what;
        const char *setup;
    } links[] = {
        {"point-to-point address", "ip addr add 10.217.0.2 peer 10.217.0.11/32 dev lan0 && ip route add default dev lan0"},
        {"/32 address", "ip addr add 10.217.0.2/32 dev lan0 && ip route add 10.217.0.0/24 dev lan0"},
        {"link without ARP", "ip addr add 10.217.0.2/24 dev lan0 && ip link set lan0 arp off"},
    };
    for (const auto &link : links) {
        ASSERT_EQ(inHost(lab, 2, QStringLiteral("ip link set lan0 arp on && ip addr flush dev lan0 && ") +
                                     QString::fromUtf8(link.setup))
                      .exitCode,
                  0)
            << link.what;
        ASSERT_EQ(inHost(lab, 2, QStringLiteral("nft delete table inet nvcount 2>/dev/null; nft -f - <<'NFT'\n"
                                                "table inet nvcount {\n"
                                                "  chain out { type filter hook output priority 0; oifname \"lan0\" meta l4proto tcp counter; }\n"
                                                "}\nNFT"))
                      .exitCode,
                  0);
        const LabRun off = runLab(scanArgs, lab.home);
        EXPECT_EQ(off.exitCode, 1) << link.what << ": " << off.out.toStdString();
        const json failed = json::parse(off.out.toStdString());
        EXPECT_EQ(failed["failure"], "noLanAddress") << link.what;
        EXPECT_EQ(failed["probed"], 0) << link.what;
        EXPECT_EQ(counter.packets(), 0) << link.what;
    }
}
