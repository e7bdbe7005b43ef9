// The one rule for a typed host and port: every field and command word that names a device
// to reach reads it the same way.
#include "core/typed_address.h"

#include <gtest/gtest.h>

namespace norvalin::test {
namespace {

TEST(TypedAddress, PortsFromOneTo65535Only)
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
        EXPECT_EQ(parsePort(QString::fromUtf8(c.text)), c.port) << c.text;
    }
}

TEST(TypedAddress, HostShapes)
{
    EXPECT_EQ(typedHostError(QStringLiteral("  ")), QStringLiteral("Enter a host name or IP address to probe."));
    const auto path = typedHostError(QStringLiteral("https://example.lan/x"));
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->startsWith(QStringLiteral("Enter just a host, with no scheme or path")));
    EXPECT_EQ(typedHostError(QStringLiteral("my host")),
              QStringLiteral("That does not look like a host name or IP address."));
    for (const char *good : {"192.168.1.20", " nas.lan ", "[fe80::1]", "::1", "my_host-2", "fe80::1%eth0",
                             "[fe80::1%enp3s0]"}) {
        EXPECT_EQ(typedHostError(QString::fromUtf8(good)), std::nullopt) << good;
    }
    for (const char *bad : {"nas%lan", "fe80::1%", "%eth0"}) {
        EXPECT_EQ(typedHostError(QString::fromUtf8(bad)), QStringLiteral("That does not look like a host name or IP address."))
            << bad;
    }
}

} // namespace
} // namespace norvalin::test
