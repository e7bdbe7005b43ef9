// The coroutine rules of docs/architecture.md, shown on the compiler we build with: class
// parameters taken by value live across suspensions and are destroyed exactly once in
// every way the code calls coroutines, and a loop whose condition awaits a step that
// suspends (on a timer or a signal) is resumed after each step, with or without a
// declaration in the condition.
#include "support/async.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorosignal.h>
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

// Rings a moment after it is asked to: a signal of our own, emitted from the event loop.
class Bell : public QObject {
    Q_OBJECT
public:
    void ringSoon()
    {
        QTimer::singleShot(1, this, [this] { Q_EMIT rang(); });
    }
Q_SIGNALS:
    void rang();
};

// A step that suspends, on a timer or on a signal, before it answers: the next number while
// any are left, then nothing.
enum class Wait { timer, signal };

QCoro::Task<std::optional<int>> nextNumber(Wait wait, std::shared_ptr<int> left)
{
    if (wait == Wait::timer) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    } else {
        Bell bell;
        bell.ringSoon();
        co_await qCoro(&bell, &Bell::rang);
    }
    if (*left == 0) co_return std::nullopt;
    co_return (*left)--;
}

QCoro::Task<bool> stepOnce(Wait wait, std::shared_ptr<int> left)
{
    const std::optional<int> number = co_await nextNumber(wait, std::move(left));
    co_return number.has_value();
}

// The three ways to write the loop; each gives how many steps it took.
QCoro::Task<int> awaitInCondition(Wait wait, int steps)
{
    auto left = std::make_shared<int>(steps);
    int taken = 0;
    while (co_await stepOnce(wait, left)) ++taken;
    co_return taken;
}

QCoro::Task<int> declarationInCondition(Wait wait, int steps)
{
    auto left = std::make_shared<int>(steps);
    int sum = 0;
    while (auto number = co_await nextNumber(wait, left)) sum += *number;
    co_return sum == steps * (steps + 1) / 2 ? steps : -1;
}

QCoro::Task<int> awaitInBody(Wait wait, int steps)
{
    auto left = std::make_shared<int>(steps);
    int taken = 0;
    for (;;) {
        const bool more = co_await stepOnce(wait, left);
        if (!more) break;
        ++taken;
    }
    co_return taken;
}

TEST(CoroutineRules, LoopsWhoseConditionAwaitsAStepResumeAfterEachStep)
{
    struct Case {
        const char *form;
        QCoro::Task<int> (*loop)(Wait, int);
    };
    const Case forms[] = {
        {"while (co_await step())", awaitInCondition},
        {"while (auto x = co_await step())", declarationInCondition},
        {"for (;;) with the await in the body", awaitInBody},
    };
    for (const Case &c : forms) {
        for (const Wait wait : {Wait::timer, Wait::signal}) {
            SCOPED_TRACE(std::string(c.form) + (wait == Wait::timer ? ", timer" : ", signal"));
            for (const int steps : {0, 1, 5}) {
                EXPECT_EQ(runTask(c.loop(wait, steps), std::chrono::seconds(5)), steps);
            }
        }
    }
}

} // namespace
} // namespace norvalin::test

#include "coroutine_rules_test.moc"
