#include "server/busy_guard.h"

#include <gtest/gtest.h>

using namespace norvalin;
using namespace std::chrono_literals;

TEST(BusyGuard, OwnerHoldsUntilQuietForTheIdleTimeout)
{
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    BusyGuard guard([&] { return now; });
    const QString a = QStringLiteral("127.0.0.1");
    const QString b = QStringLiteral("127.0.0.2");

    EXPECT_FALSE(guard.busy());
    EXPECT_TRUE(guard.tryAcquire(a));
    EXPECT_EQ(guard.ownerIp(), a);

    now += 5s;
    EXPECT_FALSE(guard.tryAcquire(b)) << "5 s after A's last traffic";
    EXPECT_EQ(guard.ownerIp(), a);

    guard.touch(b); // traffic of someone else does not renew
    guard.touch(a); // A's traffic does
    now += 9999ms;
    EXPECT_FALSE(guard.tryAcquire(b));
    EXPECT_TRUE(guard.tryAcquire(a)) << "the owner's own request renews the guard";

    now += 10s; // exactly the idle time-out: free
    EXPECT_FALSE(guard.busy());
    EXPECT_FALSE(guard.ownerIp().has_value());
    EXPECT_TRUE(guard.tryAcquire(b));
    EXPECT_EQ(guard.ownerIp(), b);
}
