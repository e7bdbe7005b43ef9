#include "protocol/host_port.h"

#include <gtest/gtest.h>

using namespace norvalin;

namespace {

struct WordCase {
    const char *text;
    std::optional<HostPort> expected;
};

std::optional<HostPort> at(const char *host, int port) { return HostPort{QString::fromUtf8(host), port}; }

} // namespace

TEST(HostPort, ReadsTheCommandLineWord)
{
    const WordCase cases[] = {
        {"192.168.1.20", at("192.168.1.20", 52520)},
        {"192.168.1.20:8080", at("192.168.1.20", 8080)},
        {"desk.local", at("desk.local", 52520)},
        {"Desk.Local:1", at("desk.local", 1)},
        {"desk:65535", at("desk", 65535)},
        {"desk:00080", at("desk", 80)},
        {"  desk:80  ", at("desk", 80)},
        {"[::1]", at("::1", 52520)},
        {"[fe80::1]:9000", at("fe80::1", 9000)},
        {"fe80::1", at("fe80::1", 52520)},
        {"desk:", std::nullopt},
        {"desk:0", std::nullopt},
        {"desk:65536", std::nullopt},
        {"desk:99999999999999999999", std::nullopt},
        {"desk:+80", std::nullopt},
        {"desk:-80", std::nullopt},
        {"desk:8o", std::nullopt},
        {"desk: 80", std::nullopt},
        {"de sk", std::nullopt},
        {"", std::nullopt},
        {":80", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]80", std::nullopt},
        {"[::1]:", std::nullopt},
        {"[]:80", std::nullopt},
    };
    for (const WordCase &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<HostPort> got = parseHostPort(QString::fromUtf8(c.text), 52520);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->host, c.expected->host);
        EXPECT_EQ(got->port, c.expected->port);
    }
}

TEST(HostPort, ReadsAPortField)
{
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"52520", 52520}, {" 8080 ", 8080}, {"1", 1}, {"65535", 65535}, {"0000000000000000000001", 1},
        {"0", std::nullopt}, {"65536", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
        {"+80", std::nullopt}, {"-1", std::nullopt}, {"80a", std::nullopt}, {"8 0", std::nullopt},
        {"4294967377", std::nullopt}, // 2^32 + 81: too long, never wraps round to 81
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parsePort(QString::fromUtf8(text)), expected);
    }
}
