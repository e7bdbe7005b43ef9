// The window end to end: a LAN test started from the home page against `norvalin serve`
// runs through the live page to the result and back home to the preview; and the keyboard
// gets around the pages (Enter on the focused action, Escape for back).
#include "server_role_fixture.h"
#include "window_fixture.h"
#include "client/result_copy.h"
#include "support/async.h"
#include "support/serve_process.h"

#include <QProcess>
#include <QTest>
#include <nlohmann/json.hpp>
#include <set>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

class WindowFlow : public WindowFixture {};

} // namespace

TEST_F(WindowFlow, TestAgainstServeRunsToTheResultAndThePreview)
{
    QTemporaryDir serveHome;
    ServeProcess serve{isolatedEnvironment(serveHome)};
    ASSERT_GT(serve.port, 0) << serve.process.readAllStandardError().toStdString();
    ASSERT_TRUE(load());
    QQuickItem *home = findItem(m_window, "homeScreen");
    EXPECT_FALSE(findItem(home, QStringLiteral("historyPreview"))->isVisible());

    QMetaObject::invokeMethod(findItem(home, QStringLiteral("primaryAction")), "clicked");
    ASSERT_TRUE(waitUntil([&] { return onPage("discoveryScreen"); }));
    EXPECT_FALSE(onCurrent("startTestButton")->isEnabled());
    EXPECT_GT(m_state->addManualAddress(QStringLiteral("127.0.0.1"), QString::number(serve.port)), 0);
    ASSERT_TRUE(waitUntil([&] { return m_state->hasSelection(); }));
    ASSERT_TRUE(waitUntil([&] { return onCurrent("startTestButton")->isEnabled(); }));
    QMetaObject::invokeMethod(onCurrent("startTestButton"), "clicked");

    // The live page names each phase as the test goes through it.
    std::set<QString> labels;
    ASSERT_TRUE(waitUntil([&] {
        if (onPage("liveTestScreen")) labels.insert(textOf("phaseLabel"));
        return onPage("resultScreen");
    }, 30s)) << "on " << pageName().toStdString() << ": " << textOf("errorMessage").toStdString();
    EXPECT_TRUE(labels.count(QStringLiteral("Download")));
    EXPECT_TRUE(labels.count(QStringLiteral("Upload")));
    EXPECT_EQ(m_stack->property("depth").toInt(), 3) << "the result replaces the live page";

    // Reached as 127.0.0.1, both ends are this machine.
    EXPECT_EQ(textOf("verdict"), resultVerdict(m_state->resultDownload(), true));
    EXPECT_EQ(textOf("verdict"), QStringLiteral("Both ends of this test were this device"));
    EXPECT_TRUE(onCurrent("sameHostNote")->isVisible());
    EXPECT_TRUE(onCurrent("linkChips")->isVisible());
    EXPECT_EQ(onCurrent("ownLinkChip")->property("label").toString(), QStringLiteral("This device"));
    EXPECT_EQ(onCurrent("serverLinkChip")->property("label").toString(), QStringLiteral("Norvalin on linux"));
    EXPECT_EQ(textOf("peerLine").left(21), QStringLiteral("to Norvalin on linux "));

    // The server got the result (and the client's post has its answer).
    const nlohmann::json received = serve.next("result");
    EXPECT_EQ(received.value("client_kind", ""), "app");
    ASSERT_TRUE(waitUntil([&] { return m_app.clientController()->pendingHistoryWrites() == 0; }));
    QMetaObject::invokeMethod(onCurrent("doneButton"), "clicked");
    ASSERT_TRUE(waitUntil([&] { return m_stack->property("depth").toInt() == 1; }));
    EXPECT_EQ(m_state->phase(), ClientScreenState::Phase::Browsing);
    QQuickItem *preview = findItem(home, QStringLiteral("historyPreview"));
    ASSERT_TRUE(waitUntil([&] { return preview->isVisible(); }));
    EXPECT_TRUE(preview->property("text").toString().startsWith(QStringLiteral("Last test: ")));
    EXPECT_TRUE(preview->property("text").toString().contains(QStringLiteral(" Mbps with Norvalin on linux • ")));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
    // The server has the result, but the client's post may still wait for its answer; the
    // run ends within the post's limit, and its frames with it, before the window goes.
    waitUntil([] { return false; }, ClientController::kPostLimit + 500ms);
}

TEST_F(WindowFlow, ServerPageListsATestFromTheCommandLine)
{
    UnknownLinkProbe probe;
    m_app.adjustServer([&](ServerController::Collaborators &deps) {
        deps = loopbackServerRole(&m_history, serveTestPorts(), []() -> QCoro::Task<QStringList> {
            co_return QStringList{QStringLiteral("192.168.1.20")};
        }, &probe);
    });
    ASSERT_TRUE(load());
    QMetaObject::invokeMethod(findItem(m_window, "serverAction"), "clicked");
    ASSERT_TRUE(waitUntil([&] { return onPage("serverScreen"); }));
    QMetaObject::invokeMethod(onCurrent("startButton"), "clicked");
    ServerController *server = m_app.serverController();
    ASSERT_TRUE(waitUntil([&] { return server->state() == ServerController::State::running; }));
    EXPECT_TRUE(onCurrent("qrCode")->isVisible());

    // A whole test with the command line's default settings.
    QTemporaryDir home;
    QProcess test;
    test.setProcessEnvironment(isolatedEnvironment(home));
    test.start(QStringLiteral(NORVALIN_BINARY),
               {QStringLiteral("test"), QStringLiteral("127.0.0.1:%1").arg(*server->port()), QStringLiteral("--json")});
    ASSERT_TRUE(waitUntil([&] { return test.state() == QProcess::NotRunning; }, 90s));
    EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardError().toStdString();

    ASSERT_TRUE(waitUntil([&] { return onCurrent("resultCard") != nullptr; }));
    const QString note = findItem(onCurrent("resultCard"), QStringLiteral("resultNote"))->property("text").toString();
    EXPECT_TRUE(note.startsWith(QStringLiteral("Both ends of this test were this device."))) << note.toStdString();
    QMetaObject::invokeMethod(m_window, "back"); // leaving the page stops the server
    ASSERT_TRUE(waitUntil([&] { return server->state() == ServerController::State::idle; }));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(WindowFlow, KeyboardEnterOpensAndEscapeGoesBack)
{
    ASSERT_TRUE(load());
    m_window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));

    QQuickItem *start = findItem(m_window, "startTestButton");
    start->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return start->hasActiveFocus(); }));
    QTest::keyClick(m_window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return onPage("discoveryScreen"); }));

    QTest::keyClick(m_window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return m_stack->property("depth").toInt() == 1; }));

    // The server page closes the same way (leaving it stops the server role).
    QMetaObject::invokeMethod(findItem(m_window, "serverAction"), "clicked");
    ASSERT_TRUE(waitUntil([&] { return onPage("serverScreen"); }));
    QTest::keyClick(m_window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return m_stack->property("depth").toInt() == 1; }));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// With keys alone: from home to a finished LAN test against `norvalin serve` (the address
// typed into the manual dialog) and home again, then through the internet notice and back.
TEST_F(WindowFlow, KeysAloneRunALanTestAndPassTheInternetNotice)
{
    QTemporaryDir serveHome;
    ServeProcess serve{isolatedEnvironment(serveHome)};
    ASSERT_GT(serve.port, 0) << serve.process.readAllStandardError().toStdString();
    ASSERT_TRUE(load());
    m_window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    const auto settled = [&](const char *page) {
        return waitUntil([&] { return onPage(page) && !m_stack->property("busy").toBool(); });
    };
    // Tab until the named control has the focus, as a user would, within a page's worth of stops.
    const auto tabTo = [&](const char *name) {
        for (int presses = 0; presses < 40; ++presses) {
            QQuickItem *item = m_window->activeFocusItem();
            if (item && item->objectName() == QLatin1String(name)) return true;
            QTest::keyClick(m_window, Qt::Key_Tab);
        }
        return false;
    };
    const auto type = [&](const QString &text) {
        for (QChar c : text) QTest::keyClick(m_window, c.toLatin1());
    };
    const auto focusedName = [&] {
        QQuickItem *item = m_window->activeFocusItem();
        return item ? item->objectName().toStdString() : std::string("(nothing)");
    };

    ASSERT_TRUE(tabTo("startTestButton")) << focusedName();
    QTest::keyClick(m_window, Qt::Key_Return);
    ASSERT_TRUE(settled("discoveryScreen"));

    // The manual dialog takes the focus in its first field; Tab goes to the port, Enter adds.
    ASSERT_TRUE(tabTo("manualButton")) << focusedName();
    QTest::keyClick(m_window, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return focusedName() == "hostField"; })) << focusedName();
    type(QStringLiteral("127.0.0.1"));
    QTest::keyClick(m_window, Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "portField");
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    type(QString::number(serve.port));
    QTest::keyClick(m_window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_state->hasSelection() && onCurrent("startTestButton")->isEnabled(); }))
        << textOf("manualError").toStdString();
    // The dialog gave the focus back to the page.
    ASSERT_TRUE(waitUntil([&] { return m_window->activeFocusItem() && focusedName() != "hostField" && focusedName() != "portField"; }));
    ASSERT_TRUE(tabTo("startTestButton")) << focusedName();
    QTest::keyClick(m_window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return onPage("resultScreen"); }, 30s))
        << "on " << pageName().toStdString() << ": " << textOf("errorMessage").toStdString();
    ASSERT_TRUE(settled("resultScreen"));
    ASSERT_TRUE(waitUntil([&] { return m_app.clientController()->pendingHistoryWrites() == 0; }));

    ASSERT_TRUE(tabTo("doneButton")) << focusedName();
    QTest::keyClick(m_window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_stack->property("depth").toInt() == 1 && !m_stack->property("busy").toBool(); }));

    // The internet tile opens the notice; its answer is a Tab away, and Escape leaves.
    ASSERT_TRUE(tabTo("tile_internet")) << focusedName();
    QTest::keyClick(m_window, Qt::Key_Return);
    ASSERT_TRUE(settled("internetTestScreen"));
    ASSERT_TRUE(onCurrent("noticeView")->isVisible());
    ASSERT_TRUE(tabTo("understandButton")) << focusedName();
    QTest::keyClick(m_window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return onCurrent("startView")->isVisible(); }));
    ASSERT_TRUE(tabTo("startButton")) << focusedName();
    QTest::keyClick(m_window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return m_stack->property("depth").toInt() == 1 && !m_stack->property("busy").toBool(); }));
    EXPECT_EQ(focusedName(), "tile_internet") << "the focus comes back to the tile";
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
    // The client's post of the result ends within its limit, and its frames with it.
    waitUntil([] { return false; }, ClientController::kPostLimit + 500ms);
}
