// Pictures of the ping monitor page in its states, at the window's default and minimum
// size, for a person to look at. Runs only when NORVALIN_SCREENSHOTS_DIR names a
// directory. The probes are scripted (nothing leaves this machine).
#include "ping_fixture.h"
#include "screenshot_frame.h"

#include <cmath>
#include <functional>

using namespace norvalin;
using namespace norvalin::test;

namespace {

// A home router's round trips: around 14 ms with a little wobble.
void addHealthy(ScriptedPingTarget &target, int count, int phase = 0)
{
    for (int i = 0; i < count; ++i) {
        target.add(1, PingOutcome::connected, 13.5 + 2.5 * std::sin((i + phase) * 0.7) + (i % 7 == 3 ? 6 : 0));
    }
}

bool reaches(const PingScreenState &state, int sent)
{
    return waitUntil([&] { return state.snapshot() && state.snapshot()->sent == sent; });
}

// Brings a page's state to the state of a picture (its probes scripted on the target).
using Stage = std::function<void(PingScreenState &, ScriptedPingTarget &)>;

class ScreenshotsPing : public AppFixture {
protected:
    void SetUp() override
    {
        m_out = screenshotsDir();
        if (m_out.isEmpty()) GTEST_SKIP() << "NORVALIN_SCREENSHOTS_DIR is not set";
    }
    // The page in a window of each size, each over a state of its own brought to the same
    // point (the page's end closes its state), scrolled so that the named item is at the top.
    void shoot(const QString &name, const Stage &stage, const char *scrollTo = nullptr)
    {
        for (const ScreenshotSize &size : kScreenshotSizes) {
            auto target = std::make_shared<ScriptedPingTarget>();
            PingScreenState state;
            m_app.services()->adjustPingMonitor(scriptedPingMonitors(target));
            state.setMonitors(m_app.pingMonitors());
            if (stage) stage(state, *target);
            shootPage(m_engine, m_out,
                      {qmlPage("tools/ping/PingMonitorScreen.qml"), {{QStringLiteral("ping"), QVariant::fromValue(&state)}},
                       name + QString::fromLatin1(size.suffix), size.size, [scrollTo](QQuickItem *page) {
                           QTest::qWait(100);
                           if (scrollTo) {
                               EXPECT_TRUE(scrollPageTo(page, scrollTo)) << scrollTo;
                           }
                       }});
            target->released = true;
            state.close();
            waitUntil([&] { return target->inFlight == 0; });
            QTest::qWait(20);
        }
    }
    QString m_out;
};

void running(PingScreenState &state, ScriptedPingTarget &target)
{
    state.setHost(QStringLiteral("192.168.1.1"));
    state.setPort(QStringLiteral("80"));
    addHealthy(target, 34);
    state.start();
    ASSERT_TRUE(reaches(state, 34));
}

// Drops, and one probe that could not be sent.
void withLoss(PingScreenState &state, ScriptedPingTarget &target)
{
    running(state, target);
    addHealthy(target, 6, 34);
    target.add(1, PingOutcome::timeout);
    addHealthy(target, 5, 41);
    target.add(2, PingOutcome::timeout);
    addHealthy(target, 4, 48);
    target.add(1, PingOutcome::unreachable);
    addHealthy(target, 3, 53);
    target.add(1, PingOutcome::timeout);
    addHealthy(target, 3, 57);
    ASSERT_TRUE(reaches(state, 60));
}

void stopped(PingScreenState &state, ScriptedPingTarget &target)
{
    withLoss(state, target);
    state.stop();
    target.released = true;
    ASSERT_TRUE(waitUntil([&] { return !state.snapshot()->running; }));
}

TEST_F(ScreenshotsPing, States)
{
    shoot(QStringLiteral("ping_before_start"), {});
    shoot(QStringLiteral("ping_input_errors"), [](PingScreenState &state, ScriptedPingTarget &) {
        state.setHost(QStringLiteral("https://router.lan/"));
        state.setPort(QStringLiteral("0"));
        state.start();
    });
    shoot(QStringLiteral("ping_running"), running);
    shoot(QStringLiteral("ping_running_chart"), running, "chartCard");
    shoot(QStringLiteral("ping_with_loss"), withLoss);
    shoot(QStringLiteral("ping_with_loss_chart"), withLoss, "chartCard");
    shoot(QStringLiteral("ping_stopped"), stopped);
    shoot(QStringLiteral("ping_stopped_stats"), stopped, "statsCard");
    shoot(QStringLiteral("ping_host_not_found"), [](PingScreenState &state, ScriptedPingTarget &target) {
        state.setHost(QStringLiteral("nas.invalid"));
        target.add(4, PingOutcome::dnsFailure);
        state.start();
        ASSERT_TRUE(reaches(state, 4));
    });
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

} // namespace
