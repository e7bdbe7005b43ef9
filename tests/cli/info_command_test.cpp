#include "command_runner.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace norvalin::test;
using json = nlohmann::ordered_json;

namespace {

#define SKIP_WITHOUT_NAMESPACES()                                                   \
    do {                                                                            \
        const QString reason = TestNamespace::unavailableReason();                  \
        if (!reason.isEmpty()) GTEST_SKIP() << reason.toStdString();                \
    } while (false)

const std::vector<std::string> kKeys = {"device_name",   "lan_candidates", "network_identity",    "network_type",
                                        "link",          "link_summary",   "internet_test_agreed"};

std::vector<std::string> keysOf(const json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

} // namespace

TEST(InfoCommand, NamespaceWithOneWiredInterface)
{
    SKIP_WITHOUT_NAMESPACES();
    TestNamespace ns;
    ASSERT_TRUE(ns.addVeth(QStringLiteral("lan0"), {QStringLiteral("192.168.77.5/24")}));
    ASSERT_TRUE(ns.waitForCarrier(QStringLiteral("lan0")));

    CommandRunner runner;
    const CommandResult r = runner.run({QStringLiteral("info"), QStringLiteral("--json")}, ns.name());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const json info = r.json();
    EXPECT_EQ(info["lan_candidates"], json::array({"192.168.77.5"}));
    EXPECT_EQ(info["network_identity"], "192.168.77.0/24");
    EXPECT_EQ(info["network_type"], "ethernet");
    EXPECT_EQ(info["link"]["kind"], "ethernet");
    EXPECT_EQ(info["device_name"], "Norvalin on linux");
    EXPECT_EQ(info["internet_test_agreed"], false);
    EXPECT_EQ(info["link_summary"].get<std::string>().rfind("Ethernet", 0), 0u) << info.dump();
    // A veth is no adapter: the link says so.
    EXPECT_NE(info["link"].value("note", "").find("Virtual interface lan0"), std::string::npos) << info.dump();
}

TEST(InfoCommand, NamespaceWithExcludedDownAndLinkLocalAddresses)
{
    SKIP_WITHOUT_NAMESPACES();
    TestNamespace ns;
    ASSERT_TRUE(ns.addVeth(QStringLiteral("lan0"), {QStringLiteral("10.20.30.40/24"), QStringLiteral("169.254.7.7/16"),
                                                    QStringLiteral("192.168.77.5/24")}));
    ASSERT_TRUE(ns.addVeth(QStringLiteral("docker0"), {QStringLiteral("192.168.1.1/24")}));  // excluded by name
    ASSERT_TRUE(ns.addVeth(QStringLiteral("lan1"), {QStringLiteral("192.168.2.2/24")}, false)); // down
    ASSERT_TRUE(ns.addVeth(QStringLiteral("lan2"), {QStringLiteral("172.16.5.5/24")}));
    for (const char *name : {"lan0", "docker0", "lan2"}) ASSERT_TRUE(ns.waitForCarrier(QString::fromLatin1(name)));

    CommandRunner runner;
    const CommandResult r = runner.run({QStringLiteral("info"), QStringLiteral("--json")}, ns.name());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const json info = r.json();
    EXPECT_EQ(info["lan_candidates"], json::array({"192.168.77.5", "172.16.5.5", "10.20.30.40"}));
    EXPECT_EQ(info["network_identity"], "192.168.77.0/24");
    EXPECT_EQ(info["network_type"], "ethernet");
    EXPECT_EQ(info["link"]["kind"], "ethernet");
}

TEST(InfoCommand, NamespaceWithoutLanAddress)
{
    SKIP_WITHOUT_NAMESPACES();
    TestNamespace ns;
    CommandRunner runner;
    const CommandResult r = runner.run({QStringLiteral("info"), QStringLiteral("--json")}, ns.name());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const json info = r.json();
    EXPECT_EQ(keysOf(info), kKeys);
    EXPECT_EQ(info["lan_candidates"], json::array());
    EXPECT_TRUE(info["network_identity"].is_null());
    EXPECT_EQ(info["network_type"], "unknown");
    EXPECT_EQ(info["link"], json::parse(R"({"kind":"unknown"})"));
    EXPECT_EQ(info["link_summary"], "Not recorded");

    const CommandResult text = runner.run({QStringLiteral("info")}, ns.name());
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains(QStringLiteral("LAN addresses:   none"))) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Network type:    unknown"))) << text.out.toStdString();
}

TEST(InfoCommand, JsonKeysInOrderAndAgreementOnRecord)
{
    CommandRunner runner;
    {
        QSettings file(runner.configDir() + QStringLiteral("/norvalin/norvalin.conf"), QSettings::IniFormat);
        file.setValue(QStringLiteral("internet_test_disclosure_ack"), true);
    }
    const CommandResult r = runner.run({QStringLiteral("info"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const json info = r.json();
    EXPECT_EQ(keysOf(info), kKeys);
    EXPECT_EQ(info["internet_test_agreed"], true);
    EXPECT_TRUE(info["link"].contains("kind"));

    EXPECT_EQ(runner.run({QStringLiteral("info"), QStringLiteral("--bogus")}).exitCode, 2);
}

TEST(SettingsCommand, RenamesThroughTheSettings)
{
    CommandRunner runner;
    struct Case {
        QStringList args;
        int exitCode;
        const char *nameAfter;
    };
    const Case cases[] = {
        {{QStringLiteral("name"), QStringLiteral("  Study PC  ")}, 0, "Study PC"},
        {{QStringLiteral("name"), QStringLiteral("   ")}, 1, "Study PC"},
        {{QStringLiteral("name"), QString(65, u'n')}, 1, "Study PC"},
        {{QStringLiteral("name"), QString(64, u'n')}, 0, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
        {{QStringLiteral("name"), QStringLiteral("K\u00fcche")}, 0, "K\u00fcche"},
        {{QStringLiteral("name")}, 2, "K\u00fcche"},
        {{QStringLiteral("name"), QStringLiteral("a"), QStringLiteral("b")}, 2, "K\u00fcche"},
        {{QStringLiteral("colour"), QStringLiteral("blue")}, 2, "K\u00fcche"},
        {{}, 2, "K\u00fcche"},
    };
    for (const Case &c : cases) {
        const CommandResult r = runner.run(QStringList{QStringLiteral("settings")} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u'|').toStdString() << ": " << r.err.toStdString();
        if (c.exitCode != 0) {
            EXPECT_FALSE(r.err.trimmed().isEmpty()) << "no reason given for " << c.args.join(u'|').toStdString();
        }
        const CommandResult info = runner.run({QStringLiteral("info"), QStringLiteral("--json")});
        ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
        EXPECT_EQ(info.json()["device_name"], c.nameAfter);
    }
}

TEST(SettingsCommand, FailedWriteIsReported)
{
    CommandRunner runner;
    QFile blocker(runner.configDir() + QStringLiteral("/norvalin")); // a file where the directory belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const CommandResult r = runner.run({QStringLiteral("settings"), QStringLiteral("name"), QStringLiteral("Loft")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("could not write the settings"))) << r.err.toStdString();
}
