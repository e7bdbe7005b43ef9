// The ping monitor page over scripted probes: input checks, the blocked card, the loss
// figure and its colour, the window and since-start counts, the trend line and Stop.
#include "ping_fixture.h"

#include "core/norvalin_theme.h"

#include <QColor>

using namespace norvalin;
using namespace norvalin::test;

namespace {

QColor colorOf(QQuickItem *label) { return label ? label->property("color").value<QColor>() : QColor(); }

class PingScreenTest : public PingScreenFixture {};

TEST_F(PingScreenTest, WrongInputStartsNothingAndRightInputStartsAMonitor)
{
    ASSERT_NE(openScreen(), nullptr);
    EXPECT_EQ(text("hostField"), QStringLiteral("1.1.1.1"));
    EXPECT_EQ(text("portField"), QStringLiteral("443"));
    EXPECT_EQ(text("startStopButton"), QStringLiteral("Start"));
    EXPECT_TRUE(shown("introCard"));
    EXPECT_FALSE(shown("lossCard"));

    m_state.setHost(QStringLiteral("https://router.lan/status"));
    m_state.setPort(QStringLiteral("65536"));
    click("startStopButton");
    EXPECT_TRUE(shown("hostError"));
    EXPECT_TRUE(text("hostError").contains(QStringLiteral("no scheme or path")));
    EXPECT_EQ(text("portError"), QStringLiteral("Enter a port between 1 and 65535."));
    EXPECT_FALSE(m_state.running());
    EXPECT_TRUE(m_target->targets.isEmpty());
    EXPECT_TRUE(shown("introCard"));

    m_state.setHost(QStringLiteral("  127.0.0.1 "));
    m_state.setPort(QStringLiteral(" 9 "));
    click("startStopButton");
    EXPECT_FALSE(shown("hostError"));
    EXPECT_FALSE(shown("portError"));
    EXPECT_EQ(m_target->targets, QStringList{QStringLiteral("127.0.0.1:9")});
    EXPECT_EQ(text("hostField"), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(m_state.running());
    EXPECT_FALSE(item("hostField")->isEnabled());
    EXPECT_FALSE(item("portField")->isEnabled());
    EXPECT_EQ(text("startStopButton"), QStringLiteral("Stop"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(PingScreenTest, HostNameThatDoesNotResolve)
{
    ASSERT_NE(openScreen(), nullptr);
    m_state.setHost(QStringLiteral("nas.invalid"));
    m_target->add(3, PingOutcome::dnsFailure);
    m_state.start();
    ASSERT_TRUE(sentReaches(3));
    EXPECT_FALSE(shown("introCard"));
    ASSERT_TRUE(shown("blockedCard"));
    EXPECT_EQ(item("blockedCard")->property("title").toString(), QStringLiteral("That host name could not be found"));
    const QString body = item("blockedCard")->property("body").toString();
    EXPECT_TRUE(body.startsWith(QStringLiteral("No address could be looked up for \"nas.invalid\", so no probe")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("such as 1.1.1.1.")));
    EXPECT_EQ(text("lossFigure"), QStringLiteral("\u2014"));
    EXPECT_EQ(colorOf(item("lossFigure")), norvalinTheme().unrated);
    EXPECT_EQ(text("headline"), QStringLiteral("No probe could be sent yet."));
    EXPECT_EQ(text("scopeLine"), QStringLiteral("Last 3 of 60 probes shown \u00B7 since start: 3 sent, \u2014 lost "
                                                "\u00B7 3 could not be sent"));
    EXPECT_EQ(text("latestLine"), QStringLiteral("Probe 3 to nas.invalid:443 \u2014 host name not found."));
    EXPECT_EQ(text("stat_min"), QStringLiteral("\u2014"));

    // One answer, and the probes were not all unsendable after all.
    m_target->add(1, PingOutcome::connected, 20.0);
    ASSERT_TRUE(sentReaches(4));
    EXPECT_FALSE(shown("blockedCard"));
    EXPECT_EQ(text("lossFigure"), QStringLiteral("0%"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// The card's wording follows the newest probe's outcome.
TEST_F(PingScreenTest, BlockedCardByOutcome)
{
    const struct {
        PingOutcome outcome;
        const char *title;
        const char *start;
    } cases[] = {
        {PingOutcome::permissionDenied, "Local network access was blocked", "The operating system refused these connections"},
        {PingOutcome::unreachable, "No probe could be sent",
         "Every attempt failed before it reached the network \u2014 there is no route to 10.9.9.9 from this device"},
    };
    m_state.setHost(QStringLiteral("10.9.9.9"));
    int sent = 0;
    for (const auto &c : cases) {
        m_target->add(2, c.outcome);
        sent += 2;
        if (!m_state.running()) m_state.start();
        ASSERT_TRUE(sentReaches(sent));
        EXPECT_TRUE(m_state.blocked());
        EXPECT_EQ(m_state.blockedTitle(), QString::fromUtf8(c.title));
        EXPECT_TRUE(m_state.blockedText().startsWith(QString::fromUtf8(c.start))) << m_state.blockedText().toStdString();
    }
}

TEST_F(PingScreenTest, RefusedPortIsAnsweredWithoutLoss)
{
    ASSERT_NE(openScreen(), nullptr);
    m_state.setHost(QStringLiteral("127.0.0.1"));
    m_state.setPort(QStringLiteral("9"));
    m_target->add(1, PingOutcome::refused, 0.8);
    m_target->add(1, PingOutcome::refused, 1.2);
    m_target->add(1, PingOutcome::refused, 0.95);
    m_state.start();
    ASSERT_TRUE(sentReaches(3));
    EXPECT_FALSE(shown("blockedCard"));
    EXPECT_EQ(text("lossFigure"), QStringLiteral("0%"));
    EXPECT_EQ(colorOf(item("lossFigure")), norvalinTheme().primary);
    EXPECT_EQ(text("headline"), QStringLiteral("Every probe was answered \u2014 nothing was dropped."));
    EXPECT_EQ(text("latestLine"), QStringLiteral("Probe 3 to 127.0.0.1:9 \u2014 refused (host answered) in 0.95\u00a0ms."));
    EXPECT_EQ(text("stat_min"), QStringLiteral("0.80\u00a0ms"));
    EXPECT_EQ(text("stat_max"), QStringLiteral("1.2\u00a0ms"));
    const auto strip = item("probeStrip")->property("samples").value<QList<PingSample>>();
    ASSERT_EQ(strip.size(), 3);
    for (const PingSample &s : strip) EXPECT_EQ(s.outcome, PingOutcome::refused);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// Each run is a new monitor whose counts start at zero.
TEST_F(PingScreenTest, LossFigureColourAndANewMonitorPerStart)
{
    ASSERT_NE(openScreen(), nullptr);
    const struct {
        int answered;
        const char *figure;
        QColor color;
    } cases[] = {
        {40, "2.4%", norvalinTheme().error},
        {59, "1.7%", norvalinTheme().warning},
    };
    for (const auto &c : cases) {
        m_target->released = false;
        m_target->add(c.answered / 2, PingOutcome::connected, 10.0);
        m_target->add(1, PingOutcome::timeout);
        m_target->add(c.answered - c.answered / 2, PingOutcome::connected, 11.0);
        click("startStopButton");
        ASSERT_TRUE(sentReaches(c.answered + 1)) << c.figure;
        EXPECT_EQ(text("lossFigure"), QString::fromUtf8(c.figure));
        EXPECT_EQ(colorOf(item("lossFigure")), c.color) << c.figure;
        EXPECT_EQ(text("headline"), QStringLiteral("1 of %1 probes got no answer.").arg(c.answered + 1));
        click("startStopButton"); // Stop
        m_target->released = true;
        ASSERT_TRUE(waitUntil([&] { return !m_state.snapshot()->running; }));
    }
    EXPECT_EQ(m_target->targets.size(), 2);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(PingScreenTest, TrendLineFromTheSecondAnswerAndAWindowOfSixty)
{
    ASSERT_NE(openScreen(), nullptr);
    m_target->add(1, PingOutcome::connected, 12.0);
    m_state.start();
    ASSERT_TRUE(sentReaches(1));
    EXPECT_TRUE(shown("trendPlaceholder"));
    EXPECT_EQ(text("trendPlaceholder"), QStringLiteral("Two answered probes are needed before a trend line means anything."));
    EXPECT_FALSE(shown("trendLine"));

    m_target->add(1, PingOutcome::timeout); // not a point of the line
    ASSERT_TRUE(sentReaches(2));
    EXPECT_TRUE(shown("trendPlaceholder"));

    m_target->add(1, PingOutcome::connected, 14.0);
    ASSERT_TRUE(sentReaches(3));
    EXPECT_FALSE(shown("trendPlaceholder"));
    ASSERT_TRUE(shown("trendLine"));
    EXPECT_EQ(item("trendLine")->property("values").value<QList<double>>(), (QList<double>{12.0, 14.0}));
    EXPECT_EQ(text("stat_jitter"), QStringLiteral("2.0\u00a0ms"));

    // 70 probes: the window keeps the last 60 (the time-out has left it), the counts all.
    m_target->add(1, PingOutcome::unreachable);
    m_target->add(66, PingOutcome::connected, 13.0);
    ASSERT_TRUE(sentReaches(70));
    EXPECT_EQ(text("scopeLine"), QStringLiteral("Last 60 of 60 probes shown \u00B7 since start: 70 sent, 1.4% lost "
                                                "\u00B7 1 could not be sent"));
    EXPECT_EQ(text("lossFigure"), QStringLiteral("0%"));
    EXPECT_EQ(text("latestLine"), QStringLiteral("Probe 70 to 1.1.1.1:443 \u2014 connected in 13\u00a0ms."));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(PingScreenTest, StopKeepsTheFiguresAndUnlocksTheFields)
{
    ASSERT_NE(openScreen(), nullptr);
    m_target->add(2, PingOutcome::connected, 18.0);
    m_target->add(1, PingOutcome::timeout);
    m_target->add(2, PingOutcome::connected, 22.0);
    m_state.start();
    ASSERT_TRUE(sentReaches(5));
    EXPECT_TRUE(shown("probingIndicator"));
    EXPECT_EQ(text("startStopButton"), QStringLiteral("Stop"));

    click("startStopButton");
    m_target->released = true; // the probe that was out ends; its result is dropped
    ASSERT_TRUE(waitUntil([&] { return !m_state.snapshot()->running; }));
    EXPECT_EQ(m_state.snapshot()->sent, 5);
    EXPECT_EQ(m_target->probes, 6);
    EXPECT_EQ(text("startStopButton"), QStringLiteral("Start"));
    EXPECT_FALSE(shown("probingIndicator"));
    EXPECT_TRUE(item("hostField")->isEnabled());
    EXPECT_TRUE(item("portField")->isEnabled());
    EXPECT_EQ(text("lossFigure"), QStringLiteral("20%"));
    EXPECT_EQ(text("headline"), QStringLiteral("1 of 5 probes got no answer."));
    EXPECT_EQ(text("stat_avg"), QStringLiteral("20\u00a0ms"));
    EXPECT_EQ(text("latestLine"), QStringLiteral("Probe 5 to 1.1.1.1:443 \u2014 connected in 22\u00a0ms."));
    EXPECT_TRUE(shown("lossCard"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(PingScreenTest, MethodNoteWritesTheTimeOut)
{
    EXPECT_EQ(pingTimeoutText(std::chrono::milliseconds(2000)), QStringLiteral("2"));
    EXPECT_EQ(pingTimeoutText(std::chrono::milliseconds(2500)), QStringLiteral("2.5"));
    const QStringList note = m_state.methodNote();
    ASSERT_EQ(note.size(), 3);
    EXPECT_TRUE(note.at(1).contains(QStringLiteral("no answer within 2 s counts as loss")));
}

// The home tile opens the page; nothing is probed until Start.
TEST_F(PingScreenTest, OpensFromTheHomeTile)
{
    QQuickWindow *window = loadMain();
    ASSERT_NE(window, nullptr);
    QQuickItem *tile = findItem(window, "tile_ping");
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->isEnabled());
    QMetaObject::invokeMethod(tile, "clicked");
    ASSERT_TRUE(waitUntil([&] { return findItem(window, "pingMonitorScreen") != nullptr; }));
    QQuickItem *page = findItem(window, "pingMonitorScreen");
    auto *state = qvariant_cast<PingScreenState *>(page->property("ping"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->monitors(), m_app.pingMonitors()) << "the page starts the root's monitors";
    EXPECT_FALSE(state->running());
    EXPECT_TRUE(findItem(page, QStringLiteral("introCard"))->isVisible());
    QMetaObject::invokeMethod(window, "back");
    EXPECT_TRUE(waitUntil([&] { return findItem(window, "pageStack")->property("depth").toInt() == 1; }));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

} // namespace
