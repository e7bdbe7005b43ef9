#include "core/errors.h"
#include "platform/network_facts.h"
#include "support/async.h"

#include <gtest/gtest.h>

using namespace norvalin;
using norvalin::test::runTask;
using K = ConnectionKind;

TEST(NetworkType, PrecedenceOfActiveConnectionKinds)
{
    struct Case {
        QList<ConnectionKind> kinds;
        const char *type;
    };
    const Case cases[] = {
        {{K::wifi, K::mobile}, "wifi"},
        {{K::mobile, K::wifi, K::ethernet}, "ethernet"},
        {{K::mobile}, "cellular"},
        {{K::other, K::mobile}, "cellular"},
        {{K::other}, "unknown"},
        {{}, "unknown"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(networkTypeForKinds(c.kinds), QString::fromLatin1(c.type)) << c.type;
        const auto lookup = [kinds = c.kinds]() -> QCoro::Task<QList<ConnectionKind>> { co_return kinds; };
        EXPECT_EQ(runTask(currentNetworkType(lookup)), QString::fromLatin1(c.type));
    }
}

TEST(NetworkType, FailingLookupReachesTheCaller)
{
    const auto failing = []() -> QCoro::Task<QList<ConnectionKind>> {
        throw Error::generic(QStringLiteral("no connection service"));
        co_return {};
    };
    EXPECT_THROW(runTask(currentNetworkType(failing)), Error);
}

TEST(NetworkType, ThisMachineAnswersWithOneOfTheFourWords)
{
    const QString type = runTask(currentNetworkType());
    EXPECT_TRUE(QStringList({QStringLiteral("ethernet"), QStringLiteral("wifi"), QStringLiteral("cellular"),
                             QStringLiteral("unknown")})
                    .contains(type))
        << type.toStdString();
    for (const QString &address : runTask(detectLanIpv4Candidates())) {
        EXPECT_FALSE(address.startsWith(QLatin1String("127."))) << address.toStdString();
    }
}
