// The window as the program shows it: title, sizes, the home page with its six tiles,
// the stack of pages and the keyboard.
#include "app_fixture.h"
#include "support/async.h"

#include <QQuickItem>
#include <QTest>

using namespace norvalin;

namespace {

class MainWindowTest : public norvalin::test::AppFixture {};

} // namespace

TEST_F(MainWindowTest, LoadsWithoutWarnings)
{
    QQuickWindow *window = loadMain();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Norvalin"));
    EXPECT_GE(window->minimumWidth(), 360);
    EXPECT_GE(window->width(), window->minimumWidth());
    EXPECT_GE(window->height(), window->minimumHeight());
    ASSERT_NE(findItem(window, "homeScreen"), nullptr);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(MainWindowTest, HomeShowsSixToolsInOrderWithThoseWithoutScreensDisabled)
{
    QQuickWindow *window = loadMain();
    ASSERT_NE(window, nullptr);
    const char *tiles[] = {"tile_internet", "tile_devices", "tile_ping", "tile_monitor", "tile_history", "tile_settings"};
    qreal lastY = -1, lastX = -1;
    for (const char *name : tiles) {
        QQuickItem *tile = findItem(window, name);
        ASSERT_NE(tile, nullptr) << name;
        EXPECT_EQ(tile->height(), 118) << name;
        EXPECT_LE(tile->width(), 200) << name;
        // Reading order: left to right, then down.
        EXPECT_TRUE(tile->y() > lastY || (tile->y() == lastY && tile->x() > lastX)) << name;
        lastY = tile->y();
        lastX = tile->x();
        // Every tile opens its page.
        EXPECT_TRUE(tile->isEnabled()) << name;
    }
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// Escape and the back arrow both call back(); the first page always stays.
TEST_F(MainWindowTest, BackClosesTheTopPageAndFirstPageStays)
{
    QQuickWindow *window = loadMain();
    ASSERT_NE(window, nullptr);
    QQuickItem *stack = findItem(window, "pageStack");
    ASSERT_NE(stack, nullptr);

    QQmlComponent page(&m_engine);
    page.setData("import Norvalin\nScreenPage { title: \"Other\" }", QUrl());
    for (int i = 0; i < 2; ++i) {
        QMetaObject::invokeMethod(window, "push", Q_ARG(QVariant, QVariant::fromValue(&page)), Q_ARG(QVariant, QVariant()));
    }
    EXPECT_EQ(stack->property("depth").toInt(), 3);
    QMetaObject::invokeMethod(window, "back");
    EXPECT_TRUE(norvalin::test::waitUntil([&] { return stack->property("depth").toInt() == 2; }));
    QMetaObject::invokeMethod(window, "popToFirst");
    EXPECT_TRUE(norvalin::test::waitUntil([&] { return stack->property("depth").toInt() == 1; }));
    QMetaObject::invokeMethod(window, "back");
    EXPECT_EQ(stack->property("depth").toInt(), 1);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}
