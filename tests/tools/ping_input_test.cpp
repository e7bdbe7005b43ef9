#include "tools/ping/ping_input.h"

#include <gtest/gtest.h>

namespace norvalin::test {
namespace {

TEST(PingInput, PortsFromOneTo65535Only)
{
    const struct {
        const char *text;
        std::optional<int> port;
    } cases[] = {
        {" 443 ", 443}, {"1", 1}, {"65535", 65535}, {"0", std::nullopt}, {"65536", std::nullopt},
        {"44a", std::nullopt}, {"+80", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt},
        {"8 0", std::nullopt}, {"0080", 80},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parsePingPort(QString::fromUtf8(c.text)), c.port) << c.text;
    }
}

TEST(PingInput, HostShapes)
{
    EXPECT_EQ(pingHostError(QStringLiteral("  ")), QStringLiteral("Enter a host name or IP address to probe."));
    const auto path = pingHostError(QStringLiteral("https://example.lan/x"));
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->startsWith(QStringLiteral("Enter just a host, with no scheme or path")));
    EXPECT_EQ(pingHostError(QStringLiteral("my host")),
              QStringLiteral("That does not look like a host name or IP address."));
    for (const char *good : {"192.168.1.20", " nas.lan ", "[fe80::1]", "::1", "my_host-2", "fe80::1%eth0",
                             "[fe80::1%enp3s0]"}) {
        EXPECT_EQ(pingHostError(QString::fromUtf8(good)), std::nullopt) << good;
    }
    for (const char *bad : {"nas%lan", "fe80::1%", "%eth0"}) {
        EXPECT_EQ(pingHostError(QString::fromUtf8(bad)), QStringLiteral("That does not look like a host name or IP address."))
            << bad;
    }
}

} // namespace
} // namespace norvalin::test
