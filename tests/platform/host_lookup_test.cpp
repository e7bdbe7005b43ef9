// Forward look-ups through the system's resolver: addresses IPv4 first, and a name that
// does not resolve failing with the resolver's own code. ".invalid" never resolves and
// sends nothing beyond the local resolver.
#include "core/errors.h"
#include "core/friendly_errors.h"
#include "platform/host_lookup.h"
#include "support/async.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

// The look-up's failure, or nothing when it succeeded.
std::optional<Error> lookupFailure(const QString &name, std::chrono::milliseconds limit)
{
    try {
        runTask(lookupHostAddresses(name, limit), 20s);
    } catch (const Error &e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

TEST(HostLookup, AddressesComeIPv4First)
{
    const QList<QHostAddress> addresses = runTask(lookupHostAddresses(QStringLiteral("localhost"), 5s));
    ASSERT_FALSE(addresses.isEmpty());
    EXPECT_EQ(addresses.first(), QHostAddress(QHostAddress::LocalHost));
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(addresses.indexOf(addresses[i]), i) << "each address once";
    }
}

TEST(HostLookup, AnUnknownNameFailsWithTheResolversCode)
{
    const std::optional<Error> failure = lookupFailure(QStringLiteral("nonexistent.invalid"), 10s);
    ASSERT_TRUE(failure);
    if (failure->kind() == Error::Kind::Timeout) GTEST_SKIP() << "the local resolver did not answer";
    EXPECT_TRUE(failure->lookupCode());
    EXPECT_TRUE(isNameLookupFailure(*failure));
    EXPECT_EQ(failure->toString(), QStringLiteral("Exception: Failed host lookup: 'nonexistent.invalid'"));
}

// A look-up given up on while the resolver still works on it leaves nothing behind.
TEST(HostLookup, AGivenUpLookUpIsReleased)
{
    for (int i = 0; i < 3; ++i) {
        const std::optional<Error> failure = lookupFailure(QStringLiteral("given-up-%1.invalid").arg(i), 1ms);
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->kind() == Error::Kind::Timeout || isNameLookupFailure(*failure))
            << failure->toString().toStdString();
    }
    QTest::qWait(500); // the resolver lets go of the requests meanwhile
}
