// The window for a screen reader and the keyboard: every control that Tab reaches has a
// name, every drawn figure a text, and the home page is walked with keys alone.
#include "app_fixture.h"
#include "client/radial_gauge.h"
#include "core/sparkline.h"
#include "history/internet_chart.h"
#include "server/qr_code_item.h"
#include "support/async.h"
#include "tools/ping/probe_strip.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>

using namespace norvalin;

namespace {

class AccessibilityTest : public norvalin::test::AppFixture {
protected:
    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    // Whether the item or one above it is left out of the accessible tree.
    static bool ignored(QQuickItem *item)
    {
        for (QQuickItem *i = item; i; i = i->parentItem()) {
            for (QObject *child : i->children()) {
                if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0 &&
                    child->property("ignored").toBool())
                    return true;
            }
        }
        return false;
    }
    static bool isFigure(QQuickItem *item)
    {
        return qobject_cast<RadialGauge *>(item) || qobject_cast<Sparkline *>(item) ||
               qobject_cast<InternetChart *>(item) || qobject_cast<ProbeStripPainter *>(item) ||
               qobject_cast<QrCodeItem *>(item);
    }
    // What, under root, a screen reader could not name: a control Tab stops at, or a figure.
    static QStringList unnamed(QQuickItem *root)
    {
        QStringList found;
        if (!root->isVisible()) return found;
        const bool tabStop = root->activeFocusOnTab() && root->isEnabled();
        if ((tabStop || isFigure(root)) && !ignored(root) && accessibleName(root).trimmed().isEmpty()) {
            found << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(root->metaObject()->className()),
                                                     root->objectName());
        }
        for (QQuickItem *child : root->childItems()) found << unnamed(child);
        return found;
    }
    QQuickItem *openTool(QQuickWindow *window, const char *name)
    {
        QQuickItem *stack = findItem(window, "pageStack");
        const QVariant screens = window->property("toolScreens");
        QObject *component = screens.value<QJSValue>().property(QString::fromLatin1(name)).toQObject();
        if (!stack || !component) return nullptr;
        QMetaObject::invokeMethod(window, "push", Q_ARG(QVariant, QVariant::fromValue(component)),
                                  Q_ARG(QVariant, QVariant()));
        QQuickItem *page = nullptr;
        norvalin::test::waitUntil([&] {
            page = stack->property("currentItem").value<QQuickItem *>();
            return page && stack->property("busy").toBool() == false && stack->property("depth").toInt() == 2;
        });
        return page;
    }
    static QQuickItem *focused(QQuickWindow *window) { return window->activeFocusItem(); }
};

} // namespace

TEST_F(AccessibilityTest, EveryTabStopAndFigureOnEachPageHasAName)
{
    QQuickWindow *window = loadMain();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(unnamed(window->contentItem()), QStringList()) << "home";
    for (const char *tool : {"internet", "ping", "monitor", "history", "settings"}) {
        QQuickItem *page = openTool(window, tool);
        ASSERT_NE(page, nullptr) << tool;
        EXPECT_EQ(unnamed(page), QStringList()) << tool;
        QMetaObject::invokeMethod(window, "popToFirst");
        ASSERT_TRUE(norvalin::test::waitUntil([&] { return findItem(window, "pageStack")->property("depth").toInt() == 1; }));
    }
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(AccessibilityTest, HomeIsWalkedWithTheKeyboardInReadingOrder)
{
    QQuickWindow *window = loadMain();
    ASSERT_NE(window, nullptr);
    // Narrow, so that the tiles wrap into rows.
    window->resize(480, 760);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->requestActivate();

    // Tab goes down the page: the test card, its button, the server card, then the tiles.
    const char *order[] = {"primaryAction", "startTestButton", "serverAction", "tile_internet", "tile_devices",
                           "tile_ping"};
    for (const char *name : order) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *item = focused(window);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->objectName(), QString::fromLatin1(name));
        EXPECT_TRUE(item->property("visualFocus").toBool()) << name;
    }
    QTest::keyClick(window, Qt::Key_Backtab);
    EXPECT_EQ(focused(window)->objectName(), QStringLiteral("tile_devices"));

    // The arrows move in the grid: right and left along a row, down and up a column.
    const int columns = findItem(window, "toolGrid")->property("columns").toInt();
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(focused(window)->objectName(), QStringLiteral("tile_internet"));
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(focused(window)->objectName(), QStringLiteral("tile_devices"));
    ASSERT_LT(columns, 5);
    const char *tiles[] = {"tile_internet", "tile_devices", "tile_ping", "tile_monitor", "tile_history", "tile_settings"};
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(focused(window)->objectName(), QString::fromLatin1(tiles[1 + columns]));
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(focused(window)->objectName(), QStringLiteral("tile_devices"));
    // Up from the first row goes nowhere.
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(focused(window)->objectName(), QStringLiteral("tile_devices"));

    // Space opens the focused tool; Escape comes back with the focus where it was, and
    // Enter opens it again.
    QQuickItem *stack = findItem(window, "pageStack");
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_EQ(focused(window)->objectName(), QStringLiteral("tile_ping"));
    const auto settled = [&](int depth) {
        return norvalin::test::waitUntil(
            [&] { return stack->property("depth").toInt() == depth && !stack->property("busy").toBool(); });
    };
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(settled(2));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(settled(1));
    ASSERT_NE(focused(window), nullptr);
    EXPECT_EQ(focused(window)->objectName(), QStringLiteral("tile_ping"));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(settled(2));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// A drawn figure says what it shows, and says it again when its data changes.
TEST_F(AccessibilityTest, FiguresCarryTheirTextAsTheirName)
{
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick\nimport Norvalin\nItem {\n"
                      "  property alias gauge: g\n  property alias qr: q\n"
                      "  RadialGauge { id: g; label: \"Download\"; value: 412.3\n"
                      "    Accessible.role: Accessible.Graphic; Accessible.name: accessibleText }\n"
                      "  QrCodeItem { id: q; text: \"http://192.168.1.20:52520\"\n"
                      "    Accessible.role: Accessible.Graphic; Accessible.name: accessibleText }\n"
                      "}",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    auto *gauge = root->property("gauge").value<QQuickItem *>();
    auto *qr = root->property("qr").value<QQuickItem *>();
    EXPECT_EQ(accessibleName(gauge), QStringLiteral("Download 412 megabits per second"));
    EXPECT_EQ(accessibleName(qr), QStringLiteral("QR code of http://192.168.1.20:52520"));
    gauge->setProperty("value", 9.46);
    gauge->setProperty("label", QStringLiteral("Upload"));
    EXPECT_EQ(accessibleName(gauge), QStringLiteral("Upload 9.5 megabits per second"));
    // Before the test has a rate (its ping) the dial says so instead of a rate of 0.
    gauge->setProperty("label", QStringLiteral("Ping"));
    gauge->setProperty("measuring", false);
    EXPECT_EQ(accessibleName(gauge), QStringLiteral("Ping: measuring"));
    // A text the code cannot hold draws nothing and says nothing.
    qr->setProperty("text", QString());
    EXPECT_EQ(accessibleName(qr), QString());
}
