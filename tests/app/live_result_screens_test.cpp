// The live test and result pages over the real client role and a fake server on
// 127.0.0.1: the phases as the test runs, the error view and its retry, the switch to the
// result, the verdict and the links.
#include "client/result_copy.h"
#include "core/link_chip.h"
#include "screens_fixture.h"
#include "support/async.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <set>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {
class LiveResultScreens : public ScreensFixture {};
} // namespace

TEST_F(LiveResultScreens, LiveScreenFollowsTheTestAndMovesOnOnce)
{
    QQuickItem *screen = openScreen("client/LiveTestScreen.qml");
    ASSERT_NE(screen, nullptr);
    QSignalSpy toResult(screen, SIGNAL(showResult()));
    EXPECT_TRUE(shown("testingView"));
    EXPECT_EQ(text("phaseLabel"), QStringLiteral("Ping"));
    EXPECT_EQ(text("figure"), QStringLiteral("0.0 Mbps"));

    // What the page shows is what the state says, at every report of the running test.
    std::set<QString> labels;
    bool agrees = true;
    QObject::connect(&m_state, &ClientScreenState::changed, screen, [&] {
        if (m_state.phase() != ClientScreenState::Phase::Testing) return;
        labels.insert(text("phaseLabel"));
        agrees = agrees && text("phaseLabel") == m_state.phaseLabel() && text("figure") == m_state.figureText() &&
                 item("progressFill")->width() == item("progressFill")->parentItem()->width() * m_state.progress();
    });
    startTest(m_desk);
    ASSERT_TRUE(waitUntil([&] { return toResult.count() >= 1; }, 10s)) << m_state.errorText().toStdString();
    EXPECT_TRUE(agrees);
    EXPECT_EQ(labels, (std::set<QString>{QStringLiteral("Ping"), QStringLiteral("Download"), QStringLiteral("Upload")}));
    QTest::qWait(50);
    EXPECT_EQ(toResult.count(), 1);

    // Back while a test runs cancels it.
    startTest(m_desk);
    QSignalSpy closed(screen, SIGNAL(closeRequested()));
    QMetaObject::invokeMethod(screen, "backRequested");
    EXPECT_EQ(m_controller->phase(), ClientController::Phase::Browsing);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(LiveResultScreens, FailedTestShowsWhyAndRetries)
{
    FakeReply busy = FakeReply::withStatus(409, R"({"error":"busy"})");
    busy.early = true;
    FakeHttpServer refusesUploads([busy](const FakeRequest &r) {
        return r.method == "POST" && r.path == "/api/empty" ? busy : deskReply(r);
    });
    QQuickItem *screen = openScreen("client/LiveTestScreen.qml");
    ASSERT_NE(screen, nullptr);
    startTest(refusesUploads);
    ASSERT_TRUE(waitUntil([&] { return m_state.phase() == ClientScreenState::Phase::Error; }, 10s));
    EXPECT_FALSE(shown("testingView"));
    EXPECT_TRUE(shown("errorView"));
    EXPECT_EQ(text("failedDuring"), QStringLiteral("Failed during: upload"));
    EXPECT_EQ(text("errorMessage"), m_state.errorText());
    EXPECT_FALSE(text("errorMessage").isEmpty());

    // A test that fails before measuring names no phase.
    FakeHttpServer busyServer([](const FakeRequest &) { return FakeReply::withStatus(409, R"({"error":"busy"})"); });
    startTest(busyServer);
    ASSERT_TRUE(waitUntil([&] { return m_state.phase() == ClientScreenState::Phase::Error; }, 10s));
    EXPECT_FALSE(shown("failedDuring"));
    EXPECT_TRUE(text("errorMessage").startsWith(QStringLiteral("The other device is busy running a speed test")))
        << text("errorMessage").toStdString();

    QMetaObject::invokeMethod(item("retryButton"), "clicked");
    EXPECT_EQ(m_controller->phase(), ClientController::Phase::Testing);
    EXPECT_TRUE(shown("testingView"));
    m_controller->cancelTest();
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(LiveResultScreens, ResultShowsVerdictLinksAndFigures)
{
    QQuickItem *screen = openScreen("client/ResultScreen.qml");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(shown("noResult"));

    startTest(m_desk);
    ASSERT_TRUE(waitUntil([&] { return m_state.hasReport(); }, 10s)) << m_state.errorText().toStdString();
    EXPECT_FALSE(shown("noResult"));
    // Over 127.0.0.1 both ends are this device.
    EXPECT_EQ(text("verdict"), QStringLiteral("Both ends of this test were this device"));
    EXPECT_TRUE(shown("sameHostNote"));
    EXPECT_TRUE(text("sameHostNote").startsWith(QStringLiteral("This measured the software path inside this device")));
    EXPECT_EQ(text("peerLine"), QStringLiteral("to Desk over ethernet"));
    EXPECT_TRUE(shown("linkChips"));
    EXPECT_EQ(item("ownLinkChip")->property("label").toString(), QStringLiteral("This device"));
    EXPECT_EQ(item("ownLinkChip")->property("link").value<LinkView>().summary(), LinkView(runTask(m_probe.current())).summary());
    EXPECT_EQ(item("serverLinkChip")->property("label").toString(), QStringLiteral("Desk"));
    EXPECT_EQ(item("serverLinkChip")->property("link").value<LinkView>().summary(), QStringLiteral("Ethernet · 1000 Mbps"));
    QStringList tiles;
    for (QQuickItem *tile : screen->findChildren<QQuickItem *>()) {
        if (tile->property("label").isValid() && tile->property("text").isValid() && tile->inherits("QQuickPane")) {
            tiles << tile->property("label").toString() + QLatin1Char('=') + tile->property("text").toString();
        }
    }
    EXPECT_TRUE(tiles.contains(QStringLiteral("Download=") + statTileText(m_state.resultDownload(), QStringLiteral("Mbps"))));
    EXPECT_TRUE(tiles.contains(QStringLiteral("Jitter=") + statTileText(m_state.resultJitter(), QStringLiteral("ms"))));

    // Done leaves for the home page, back only for the page below; both end the result.
    QSignalSpy done(screen, SIGNAL(done()));
    QSignalSpy closed(screen, SIGNAL(closeRequested()));
    QMetaObject::invokeMethod(item("doneButton"), "clicked");
    EXPECT_EQ(m_controller->phase(), ClientController::Phase::Browsing);
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(shown("noResult"));
    QMetaObject::invokeMethod(screen, "goBack");
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(LiveResultScreens, ResultFitsTheWindowFromTheSmallestSize)
{
    QQuickItem *screen = openScreen("client/ResultScreen.qml");
    ASSERT_NE(screen, nullptr);
    startTest(m_desk);
    ASSERT_TRUE(waitUntil([&] { return m_state.hasReport(); }, 10s)) << m_state.errorText().toStdString();
    // Laid out in a window, at the application's smallest width and at a wide one.
    QQuickWindow window;
    screen->setParentItem(window.contentItem());
    window.resize(420, 820);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int width : {420, 480, 960}) {
        SCOPED_TRACE(width);
        window.resize(width, 820);
        screen->setSize(QSizeF(width, 820));
        QTest::qWait(100); // laid out again
        for (const char *name : {"verdict", "linkChips", "ownLinkChip", "serverLinkChip", "resultPlots", "ratePlot",
                                 "latencyPlot", "testAgainButton", "doneButton"}) {
            SCOPED_TRACE(name);
            QQuickItem *part = item(name);
            ASSERT_TRUE(part && part->isVisible());
            const QRectF inWindow = part->mapRectToScene(QRectF(0, 0, part->width(), part->height()));
            EXPECT_GE(inWindow.left(), 0);
            EXPECT_LE(inWindow.right(), width);
            EXPECT_GT(inWindow.width(), 0);
        }
        // The chips sit side by side only when both fit; else one under the other.
        const QRectF own = item("ownLinkChip")->mapRectToScene(QRectF(QPointF(), item("ownLinkChip")->size()));
        const QRectF peer = item("serverLinkChip")->mapRectToScene(QRectF(QPointF(), item("serverLinkChip")->size()));
        EXPECT_FALSE(own.intersects(peer));
    }
    screen->setParentItem(nullptr);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}
