// The monitor page in the window: opened from its home tile and from the history page's
// bar, the address check under its field, and the internet notice declined, which leaves
// the "Not started" card and sends nothing. Any QML warning fails a test.
#include "app_fixture.h"
#include "support/async.h"

#include <QTest>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

class MonitorScreens : public AppFixture {
protected:
    bool load()
    {
        m_window = loadMain();
        if (!m_window) return false;
        m_stack = findItem(m_window, "pageStack");
        return m_stack != nullptr && QTest::qWaitForWindowExposed(m_window);
    }
    QQuickItem *currentPage() const { return qvariant_cast<QQuickItem *>(m_stack->property("currentItem")); }
    bool onPage(const char *name) const { return currentPage() && currentPage()->objectName() == QLatin1String(name); }
    QQuickItem *onCurrent(const char *name) const { return findItem(currentPage(), QString::fromLatin1(name)); }
    bool shown(const char *name) const { return onCurrent(name) && onCurrent(name)->isVisible(); }
    int depth() const { return m_stack->property("depth").toInt(); }
    static void click(QObject *item) { QMetaObject::invokeMethod(item, "clicked"); }
    QObject *dialog(const char *name) const { return m_window->contentItem()->findChild<QObject *>(QString::fromLatin1(name)); }

    QQuickWindow *m_window = nullptr;
    QQuickItem *m_stack = nullptr;
};

TEST_F(MonitorScreens, OpensFromTheHomeTileAndFromHistory)
{
    ASSERT_TRUE(load());
    QQuickItem *tile = findItem(m_window, "tile_monitor");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isEnabled());
    click(tile);
    ASSERT_TRUE(waitUntil([&] { return onPage("monitorScreen"); }));
    EXPECT_EQ(currentPage()->property("title").toString(), QStringLiteral("Scheduled Monitoring"));
    EXPECT_EQ(onCurrent("mainButton")->property("text").toString(), QStringLiteral("Start monitoring"));
    EXPECT_FALSE(shown("liveSection"));
    EXPECT_FALSE(shown("addressField")) << "the internet is the first choice";

    // A device on this network with no address: the error under the field, nothing runs.
    click(onCurrent("lanChoice"));
    ASSERT_TRUE(waitUntil([&] { return shown("addressField"); }));
    EXPECT_EQ(onCurrent("portField")->property("text").toString(), QStringLiteral("52520"));
    click(onCurrent("mainButton"));
    ASSERT_TRUE(waitUntil([&] { return shown("addressError"); }));
    EXPECT_EQ(onCurrent("addressError")->property("text").toString(), QStringLiteral("Enter a host name or IP address to probe."));
    EXPECT_FALSE(shown("portError"));
    EXPECT_EQ(onCurrent("mainButton")->property("text").toString(), QStringLiteral("Start monitoring"));

    QMetaObject::invokeMethod(m_window, "back");
    ASSERT_TRUE(waitUntil([&] { return depth() == 1; }));

    click(findItem(m_window, "tile_history"));
    ASSERT_TRUE(waitUntil([&] { return onPage("historyScreen"); }));
    QQuickItem *monitorButton = onCurrent("monitorButton");
    ASSERT_NE(monitorButton, nullptr);
    EXPECT_TRUE(monitorButton->isEnabled());
    click(monitorButton);
    ASSERT_TRUE(waitUntil([&] { return onPage("monitorScreen"); }));
    EXPECT_EQ(depth(), 3) << "above the history page";
    EXPECT_FALSE(shown("addressField")) << "a fresh page: the internet again";
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(MonitorScreens, DecliningTheNoticeStartsNothing)
{
    ASSERT_TRUE(load());
    click(findItem(m_window, "tile_monitor"));
    ASSERT_TRUE(waitUntil([&] { return onPage("monitorScreen"); }));
    click(onCurrent("mainButton"));
    ASSERT_TRUE(waitUntil([&] { return dialog("internetConsentDialog") && dialog("internetConsentDialog")->property("opened").toBool(); }));
    EXPECT_FALSE(onCurrent("mainButton")->isEnabled()) << "one question at a time";
    click(dialog("internetConsentDialog")->findChild<QObject *>(QStringLiteral("notNowButton")));
    ASSERT_TRUE(waitUntil([&] { return shown("notStartedCard"); }));
    EXPECT_EQ(onCurrent("mainButton")->property("text").toString(), QStringLiteral("Start monitoring"));
    EXPECT_TRUE(onCurrent("mainButton")->isEnabled());
    EXPECT_FALSE(shown("liveSection"));
    EXPECT_FALSE(m_settings.internetTestDisclosureAccepted());

    // Choosing a target hides the notice again.
    click(onCurrent("lanChoice"));
    ASSERT_TRUE(waitUntil([&] { return !shown("notStartedCard"); }));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

} // namespace
