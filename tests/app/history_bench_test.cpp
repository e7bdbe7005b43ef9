// How long the history page takes to show its cards from the tile, and the export, with
// 500 LAN and 200 internet results stored. Runs only when NORVALIN_BENCH is set
// (bench/history_screen.sh sets it); prints the figures.
#include "app_fixture.h"
#include "history/history_screen.h"
#include "support/async.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>

using namespace norvalin;
using namespace norvalin::test;

namespace {
class HistoryBench : public AppFixture {};
} // namespace

TEST_F(HistoryBench, SevenHundredResults)
{
    if (!qEnvironmentVariableIsSet("NORVALIN_BENCH")) GTEST_SKIP() << "NORVALIN_BENCH is not set";
    for (int i = 0; i < 500; ++i) {
        runTask(m_history.insert(QStringLiteral("sent"), QStringLiteral("Peer %1").arg(i % 25), QStringLiteral("app"),
                                 QStringLiteral("client"), QStringLiteral("wifi"), QStringLiteral("192.168.1.0/24"),
                                 300 + i % 50, 200 + i % 30, 2, 0.4));
    }
    for (int i = 0; i < 200; ++i) {
        runTask(m_history.insertInternet(250 + i % 40, 30, 12, 1, 30, QStringLiteral("A"), QStringLiteral("wifi"),
                                         QStringLiteral("192.168.1.0/24")));
    }
    QQuickWindow *window = loadMain();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *tile = findItem(window, "tile_history");
    ASSERT_NE(tile, nullptr);
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(tile, "clicked");
    ASSERT_TRUE(waitUntil([&] { return findItem(window, "peerCard_Peer 24") != nullptr; }, 10s));
    const qint64 cardsMs = clock.elapsed();
    // The frames the scene graph renders while the list is flicked to its end and back.
    QQuickItem *list = findItem(window, "peerList");
    ASSERT_NE(list, nullptr);
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    clock.restart();
    for (int i = 0; i < 120; ++i) {
        list->setProperty("contentY", (i < 60 ? i : 120 - i) * 60.0);
        QTest::qWait(16);
    }
    const qint64 scrollMs = clock.elapsed();

    EnvGuard home("HOME", m_dir.path().toUtf8());
    QDir(m_dir.path()).mkpath(QStringLiteral("Downloads"));
    HistoryScreenState state;
    state.setStore(&m_history);
    clock.restart();
    runTask(state.runExport());
    const qint64 exportMs = clock.elapsed();
    std::printf("cards shown from the tile: %lld ms\nscroll: %d frames in %lld ms (120 steps)\nexport of 700: %lld ms\n",
                qint64(cardsMs), frames, qint64(scrollMs), qint64(exportMs));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}
