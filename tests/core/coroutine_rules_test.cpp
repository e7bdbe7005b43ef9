// The parameter rule of docs/architecture.md: coroutines take class parameters by value.
// This shows the compiler we build with keeps such parameters alive across suspensions
// and destroys each exactly once, in every way the code calls coroutines.
#include "support/async.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

namespace norvalin::test {
namespace {

struct Census {
    int live = 0;
    int made = 0;
};

// Owns heap memory (a text and a shared count), so a double destruction or a use after
// destruction is an ASan report, not a silent wrong number.
struct Tracked {
    Census *census;
    QString text;
    std::shared_ptr<int> weight = std::make_shared<int>(1);

    Tracked(Census &c, QString t) : census(&c), text(std::move(t)) { enter(); }
    Tracked(const Tracked &o) : census(o.census), text(o.text), weight(o.weight) { enter(); }
    Tracked(Tracked &&o) noexcept : census(o.census), text(std::move(o.text)), weight(std::move(o.weight)) { enter(); }
    Tracked &operator=(const Tracked &) = default;
    ~Tracked() { --census->live; }
    void enter() { ++census->live; ++census->made; }
};

QCoro::Task<qsizetype> afterAPause(Tracked value, std::optional<Tracked> extra)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return value.text.size() + (extra ? extra->text.size() : 0) + *value.weight;
}

QCoro::AsyncGenerator<qsizetype> yieldsAfterAPause(Tracked value)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_yield value.text.size();
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_yield *value.weight;
}

TEST(CoroutineRules, ByValueClassParametersOutliveSuspensionsAndDieOnce)
{
    Census census;
    const QString longText = QStringLiteral("a text long enough to live on the heap, not in place");
    const qsizetype n = longText.size();
    auto make = [&] { return Tracked(census, longText); };

    auto calls = [&]() -> QCoro::Task<void> {
        Tracked named = make();
        EXPECT_EQ(co_await afterAPause(named, std::nullopt), n + 1);          // copied lvalue
        EXPECT_EQ(co_await afterAPause(make(), make()), 2 * n + 1);           // temporaries
        std::optional<Tracked> chosen = make();
        EXPECT_EQ(co_await afterAPause(std::move(named), std::move(chosen)), 2 * n + 1); // moved
        qsizetype sum = 0;
        auto sequence = yieldsAfterAPause(make());
        for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) sum += *it;
        EXPECT_EQ(sum, n + 1);
        {
            // Started and dropped unawaited: it runs to its first pause, then the frame
            // with its parameters is freed with the task.
            auto dropped = afterAPause(make(), make());
            Q_UNUSED(dropped);
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    };
    runTask(calls());
    EXPECT_EQ(census.live, 0);
    EXPECT_GT(census.made, 8);
}

} // namespace
} // namespace norvalin::test
