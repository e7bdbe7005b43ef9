// The live test and result screens over a stand-in controller: phases, the error view,
// the switch to the result, the verdict and the links.
#include "core/link_chip.h"
#include "screens_fixture.h"
#include "support/async.h"

#include <QSignalSpy>
#include <QTest>

using namespace norvalin;

namespace {
class LiveResultScreens : public norvalin::test::ScreensFixture {};
} // namespace

TEST_F(LiveResultScreens, LiveScreenFollowsThePhases)
{
    QQuickItem *screen = openScreen("client/LiveTestScreen.qml");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(shown("testingView"));
    EXPECT_EQ(text("phaseLabel"), QStringLiteral("Ping"));
    EXPECT_EQ(text("figure"), QStringLiteral("0.0 Mbps"));

    set("download", 412.34);
    set("upload", 98.7);
    set("progress", 0.3);
    EXPECT_EQ(text("phaseLabel"), QStringLiteral("Download"));
    EXPECT_EQ(text("figure"), QStringLiteral("412.3 Mbps"));
    set("progress", 0.55);
    EXPECT_EQ(text("phaseLabel"), QStringLiteral("Upload"));
    EXPECT_EQ(text("figure"), QStringLiteral("98.7 Mbps"));

    set("phase", QStringLiteral("error"));
    set("errorMessage", QStringLiteral("The server did not answer in time."));
    set("failedPhase", QStringLiteral("upload"));
    EXPECT_FALSE(shown("testingView"));
    EXPECT_TRUE(shown("errorView"));
    EXPECT_EQ(text("failedDuring"), QStringLiteral("Failed during: upload"));
    EXPECT_EQ(text("errorMessage"), QStringLiteral("The server did not answer in time."));
    set("failedPhase", QString());
    EXPECT_FALSE(shown("failedDuring"));

    QMetaObject::invokeMethod(item("retryButton"), "clicked");
    EXPECT_EQ(m_fake->property("runs").toInt(), 1);
    EXPECT_TRUE(shown("testingView"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(LiveResultScreens, LiveScreenMovesOnOnceAndBackCancels)
{
    QQuickItem *screen = openScreen("client/LiveTestScreen.qml");
    ASSERT_NE(screen, nullptr);
    QSignalSpy toResult(screen, SIGNAL(showResult()));
    set("phase", QStringLiteral("result"));
    set("phase", QStringLiteral("testing"));
    set("phase", QStringLiteral("result"));
    EXPECT_TRUE(norvalin::test::waitUntil([&] { return toResult.count() >= 1; }));
    QTest::qWait(20);
    EXPECT_EQ(toResult.count(), 1);

    QSignalSpy closed(screen, SIGNAL(closeRequested()));
    QMetaObject::invokeMethod(screen, "backRequested");
    EXPECT_EQ(m_fake->property("cancels").toInt(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(LiveResultScreens, ResultShowsVerdictLinksAndFigures)
{
    QQuickItem *screen = openScreen("client/ResultScreen.qml");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(shown("noResult"));

    finishTest(25.0, 500.0, 1.26, 0.3);
    EXPECT_FALSE(shown("noResult"));
    EXPECT_EQ(text("verdict"), QStringLiteral("Solid 4K streaming between these devices"));
    EXPECT_FALSE(shown("sameHostNote"));
    EXPECT_EQ(text("peerLine"), QStringLiteral("to Desk over ethernet"));
    EXPECT_TRUE(shown("linkChips"));
    EXPECT_EQ(item("ownLinkChip")->property("label").toString(), QStringLiteral("This device"));
    EXPECT_EQ(item("serverLinkChip")->property("label").toString(), QStringLiteral("Desk"));
    EXPECT_EQ(item("serverLinkChip")->property("link").value<LinkView>().summary(), QStringLiteral("Ethernet · 1000 Mbps"));
    set("sameHost", true);
    EXPECT_EQ(text("verdict"), QStringLiteral("Both ends of this test were this device"));
    EXPECT_TRUE(shown("sameHostNote"));

    // Done leaves for the home page, back only for the page below; both end the result.
    QSignalSpy done(screen, SIGNAL(done()));
    QSignalSpy closed(screen, SIGNAL(closeRequested()));
    QMetaObject::invokeMethod(item("doneButton"), "clicked");
    EXPECT_EQ(m_fake->property("backs").toInt(), 1);
    EXPECT_EQ(done.count(), 1);
    QMetaObject::invokeMethod(screen, "goBack");
    EXPECT_EQ(m_fake->property("backs").toInt(), 2);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}
