// The relay of a sequence made and driven on a measuring thread: every item in order on the
// caller's loop, a failure rethrown there, and a consumer that goes away stopping the producer.
#include "core/errors.h"
#include "platform/measuring_thread.h"
#include "support/async.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

struct Produced {
    int value = 0;
    bool onMeasuringThread = false;
};

// count items 10 ms apart, then the failure when given; notes where it ran and how it ended.
QCoro::AsyncGenerator<Produced> numbers(int count, bool fail, std::shared_ptr<std::atomic<int>> ended)
{
    struct End {
        std::shared_ptr<std::atomic<int>> ended;
        ~End() { ++*ended; }
    } end{ended};
    for (int i = 0; i < count; ++i) {
        co_await QCoro::sleepFor(10ms);
        co_yield Produced{i, onMeasuringThread()};
    }
    if (fail) {
        throw Error::generic(QStringLiteral("the producer failed"));
    }
}

} // namespace

TEST(MeasuringThread, RelaysEveryItemInOrderAndThenTheFailure)
{
    for (const bool fail : {false, true}) {
        auto ended = std::make_shared<std::atomic<int>>(0);
        auto body = [&]() -> QCoro::Task<std::pair<std::vector<Produced>, std::optional<QString>>> {
            std::vector<Produced> seen;
            std::optional<QString> failure;
            try {
                auto sequence = relayed<Produced>(MeasuringRole::transfer, [=] { return numbers(5, fail, ended); });
                for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) {
                    EXPECT_FALSE(onMeasuringThread()) << "an item is heard on the caller's loop";
                    seen.push_back(*it);
                }
            } catch (const Error &e) {
                failure = e.toString();
            }
            co_return std::make_pair(seen, failure);
        };
        const auto [seen, failure] = runTask(body(), 10s);
        ASSERT_EQ(seen.size(), 5u) << fail;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(seen[std::size_t(i)].value, i);
            EXPECT_TRUE(seen[std::size_t(i)].onMeasuringThread) << "made and driven on the measuring thread";
        }
        EXPECT_EQ(failure.has_value(), fail);
        if (failure) {
            EXPECT_EQ(*failure, QStringLiteral("Exception: the producer failed"));
        }
        EXPECT_TRUE(waitUntil([&] { return ended->load() == 1; }, 5s));
    }
}

TEST(MeasuringThread, AConsumerThatGoesAwayStopsTheProducer)
{
    auto ended = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> abandoned{false};
    auto body = [&]() -> QCoro::Task<int> {
        int seen = 0;
        auto sequence = relayed<Produced>(MeasuringRole::probe, [=] { return numbers(100000, false, ended); },
                                          [&abandoned] { abandoned = true; });
        for (auto it = co_await sequence.begin(); it != sequence.end() && seen < 3; co_await ++it) {
            ++seen;
        }
        co_return seen;
    };
    EXPECT_EQ(runTask(body(), 10s), 3);
    EXPECT_TRUE(abandoned.load());
    // The producer ends at its next item instead of running on for the 100000.
    EXPECT_TRUE(waitUntil([&] { return ended->load() == 1; }, 5s));
}
