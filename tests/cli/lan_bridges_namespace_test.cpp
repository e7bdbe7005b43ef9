// Container bridges, a bridge of virtual ports only and an overlay network next to one
// real link: `norvalin info` in a namespace offers the real link's address alone.
#include "command_runner.h"

#include <gtest/gtest.h>

using namespace norvalin::test;
using json = nlohmann::ordered_json;

TEST(LanBridges, OnlyTheRealLinkIsACandidate)
{
    if (const QString reason = TestNamespace::unavailableReason(); !reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
    TestNamespace ns;
    ASSERT_TRUE(ns.addVeth(QStringLiteral("lan0"), {QStringLiteral("10.61.0.5/24")}));

    // A user-defined container network: its bridge and a container's veth on it.
    ASSERT_TRUE(ns.ip({QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("br-1234abcd"), QStringLiteral("type"), QStringLiteral("bridge")}));
    ASSERT_TRUE(ns.addVeth(QStringLiteral("vethd0"), {}));
    ASSERT_TRUE(ns.ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("vethd0"), QStringLiteral("master"), QStringLiteral("br-1234abcd")}));
    // A bridge with a plain name whose only port is a veth.
    ASSERT_TRUE(ns.ip({QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("br0"), QStringLiteral("type"), QStringLiteral("bridge")}));
    ASSERT_TRUE(ns.addVeth(QStringLiteral("guest0"), {}));
    ASSERT_TRUE(ns.ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("guest0"), QStringLiteral("master"), QStringLiteral("br0")}));
    // An overlay network's interface (a veth stands in: not every kernel has the dummy type).
    ASSERT_TRUE(ns.addVeth(QStringLiteral("ztc3q6qjqd"), {QStringLiteral("192.168.63.1/24")}));

    const std::pair<const char *, const char *> addressed[] = {
        {"br-1234abcd", "192.168.61.1/24"}, {"br0", "192.168.62.1/24"}};
    for (const auto &[name, address] : addressed) {
        ASSERT_TRUE(ns.ip({QStringLiteral("addr"), QStringLiteral("add"), QString::fromLatin1(address), QStringLiteral("dev"), QString::fromLatin1(name)}));
        ASSERT_TRUE(ns.ip({QStringLiteral("link"), QStringLiteral("set"), QString::fromLatin1(name), QStringLiteral("up")}));
    }
    // All of them up and running: only the rules can keep them out.
    for (const char *name : {"lan0", "br-1234abcd", "br0", "ztc3q6qjqd"}) ASSERT_TRUE(ns.waitForCarrier(QString::fromLatin1(name)));

    CommandRunner runner;
    const CommandResult r = runner.run({QStringLiteral("info"), QStringLiteral("--json")}, ns.name());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const json info = r.json();
    EXPECT_EQ(info["lan_candidates"], json::array({"10.61.0.5"})) << info.dump();
    EXPECT_EQ(info["network_identity"], "10.61.0.0/24");
}
