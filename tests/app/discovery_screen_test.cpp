// The server list and the typed-address dialog over the real client role: the empty
// state, the cards as discovery finds servers, browsing for as long as the page exists,
// and the dialog's checks against servers on 127.0.0.1.
#include "screens_fixture.h"
#include "support/async.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>

using namespace norvalin;
using namespace norvalin::test;

namespace {

class DiscoveryScreenTest : public ScreensFixture {
protected:
    QList<QQuickItem *> cards() const
    {
        QList<QQuickItem *> out;
        collect(m_screen.get(), out);
        return out;
    }
    static void collect(QQuickItem *item, QList<QQuickItem *> &out)
    {
        if (!item) return;
        if (item->objectName() == QStringLiteral("serverCard") && item->isVisible()) out << item;
        for (QQuickItem *child : item->childItems()) collect(child, out);
    }
    static QString cardText(QQuickItem *card, const char *name)
    {
        return findItem(card, QString::fromLatin1(name))->property("text").toString();
    }
    // The dialog lives in the window's overlay while it is open.
    QObject *dialog() const { return m_screen->findChild<QObject *>(QStringLiteral("manualDialog")); }
    QQuickItem *dialogItem(const char *name) const
    {
        auto *content = qvariant_cast<QQuickItem *>(dialog()->property("contentItem"));
        auto *footer = qvariant_cast<QQuickItem *>(dialog()->property("footer"));
        QQuickItem *found = findItem(content, QString::fromLatin1(name));
        return found ? found : findItem(footer, QString::fromLatin1(name));
    }
    QString dialogError() const { return dialogItem("manualError")->property("text").toString(); }
    void submit(const QString &host, const QString &port)
    {
        dialogItem("hostField")->setProperty("text", host);
        dialogItem("portField")->setProperty("text", port);
        QMetaObject::invokeMethod(dialogItem("addButton"), "clicked");
    }
    // A window of its own, so that the dialog has an overlay to open in.
    void showInWindow()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(480, 820);
        m_screen->setParentItem(m_window->contentItem());
    }
    ~DiscoveryScreenTest() override
    {
        m_screen.reset();
        m_window.reset();
    }
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(DiscoveryScreenTest, EmptyListThenCardsAndSelection)
{
    ASSERT_NE(openScreen("client/DiscoveryScreen.qml"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return m_browse != nullptr; })) << "the page starts browsing";
    EXPECT_TRUE(m_discovery.isBrowsing());
    EXPECT_TRUE(shown("emptyState"));
    EXPECT_TRUE(shown("manualButton"));
    EXPECT_FALSE(item("startTestButton")->isEnabled());
    EXPECT_TRUE(cards().isEmpty());

    // Two servers found at once: listed by name, neither chosen for the user.
    publish({foundService(QStringLiteral("Desk"), QStringLiteral("127.0.0.1"), m_desk.port()),
                       foundService(QStringLiteral("Attic"), QStringLiteral("127.0.0.3"), 52520)});
    EXPECT_FALSE(shown("emptyState"));
    QList<QQuickItem *> list = cards();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(cardText(list[0], "serverTitle"), QStringLiteral("Attic"));
    EXPECT_EQ(cardText(list[1], "serverSubtitle"), QStringLiteral("127.0.0.1:%1").arg(m_desk.port()));
    EXPECT_FALSE(list[1]->property("selected").toBool());
    EXPECT_FALSE(item("startTestButton")->isEnabled());

    QMetaObject::invokeMethod(list[1], "clicked");
    ASSERT_TRUE(m_controller->selected());
    EXPECT_EQ(m_controller->selected()->port, m_desk.port());
    EXPECT_TRUE(list[1]->property("selected").toBool());
    EXPECT_FALSE(list[0]->property("selected").toBool());
    EXPECT_TRUE(findItem(list[1], QStringLiteral("serverIcon"))->property("source").toString().endsWith(QStringLiteral("check_circle.svg")));
    EXPECT_TRUE(item("startTestButton")->isEnabled());

    // A server that goes leaves its card; the other card stays the same item.
    publish({foundService(QStringLiteral("Desk"), QStringLiteral("127.0.0.1"), m_desk.port())});
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(cards()[0], list[1]);

    QSignalSpy started(m_screen.get(), SIGNAL(startTest()));
    QMetaObject::invokeMethod(item("startTestButton"), "clicked");
    EXPECT_EQ(m_controller->phase(), ClientController::Phase::Testing);
    EXPECT_EQ(started.count(), 1);
    m_controller->cancelTest();

    m_screen.reset();
    EXPECT_TRUE(waitUntil([&] { return !m_discovery.isBrowsing(); })) << "closing the page stops browsing";
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(DiscoveryScreenTest, ManualDialogChecksTextsThenWaitsForTheServer)
{
    ASSERT_NE(openScreen("client/DiscoveryScreen.qml"), nullptr);
    showInWindow();
    QMetaObject::invokeMethod(item("manualButton"), "clicked");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return dialog()->property("opened").toBool(); }));
    EXPECT_EQ(dialogItem("portField")->property("text").toString(), QStringLiteral("52520"));
    EXPECT_FALSE(dialogItem("manualError")->isVisible());

    // The host is checked before the port; nothing is asked of the network until both pass.
    submit(QStringLiteral("   "), QStringLiteral("80a"));
    EXPECT_EQ(dialogError(), QStringLiteral("Enter a host or IP address"));
    submit(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
    EXPECT_EQ(dialogError(), QStringLiteral("Enter a valid port number"));
    EXPECT_FALSE(dialog()->property("checking").toBool());

    // A port nothing listens on: the dialog waits, then names the address.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString deadPort = QString::number(closed.serverPort());
    closed.close();
    submit(QStringLiteral(" 127.0.0.1 "), QStringLiteral(" %1 ").arg(deadPort));
    EXPECT_TRUE(dialog()->property("checking").toBool());
    EXPECT_FALSE(dialogItem("addButton")->isEnabled());
    EXPECT_FALSE(dialogItem("cancelButton")->isEnabled());
    EXPECT_FALSE(dialogItem("manualError")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !dialog()->property("checking").toBool(); }));
    EXPECT_EQ(dialogError(), QStringLiteral("Could not reach a Norvalin server at 127.0.0.1:%1").arg(deadPort));
    EXPECT_TRUE(dialog()->property("opened").toBool());
    EXPECT_EQ(m_state.servers()->count(), 0);

    // A server that answers: the dialog closes and the server is listed and selected.
    submit(QStringLiteral("127.0.0.1"), QString::number(m_desk.port()));
    EXPECT_TRUE(waitUntil([&] { return !dialog()->property("visible").toBool(); }));
    ASSERT_EQ(m_state.servers()->count(), 1);
    EXPECT_EQ(m_state.servers()->data(m_state.servers()->index(0), ServerListModel::TitleRole).toString(), QStringLiteral("Desk"));
    EXPECT_TRUE(m_state.hasSelection());
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}
