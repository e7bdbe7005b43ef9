// The server list and the typed-address dialog over a stand-in controller: the empty
// state, the cards, browsing for as long as the page exists, and the dialog's checks.
#include "screens_fixture.h"
#include "support/async.h"

#include <QQuickWindow>
#include <QSignalSpy>

using namespace norvalin;

namespace {

class DiscoveryScreenTest : public norvalin::test::ScreensFixture {
protected:
    QVariantMap server(const char *title, const char *subtitle, const char *host, bool selected)
    {
        return {{QStringLiteral("title"), QString::fromUtf8(title)}, {QStringLiteral("subtitle"), QString::fromUtf8(subtitle)},
                {QStringLiteral("host"), QString::fromUtf8(host)}, {QStringLiteral("port"), 52520},
                {QStringLiteral("selected"), selected}};
    }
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
    // The dialog lives in the window's overlay while it is open.
    QObject *dialog() const { return m_screen->findChild<QObject *>(QStringLiteral("manualDialog")); }
    QQuickItem *dialogItem(const char *name) const
    {
        auto *content = qvariant_cast<QQuickItem *>(dialog()->property("contentItem"));
        auto *footer = qvariant_cast<QQuickItem *>(dialog()->property("footer"));
        QQuickItem *found = findItem(content, QString::fromLatin1(name));
        return found ? found : findItem(footer, QString::fromLatin1(name));
    }
    void submit(const char *host, const char *port)
    {
        dialogItem("hostField")->setProperty("text", QString::fromUtf8(host));
        dialogItem("portField")->setProperty("text", QString::fromUtf8(port));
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
    EXPECT_EQ(m_fake->property("browsingStarts").toInt(), 1);
    EXPECT_TRUE(shown("emptyState"));
    EXPECT_TRUE(shown("manualButton"));
    EXPECT_FALSE(item("startTestButton")->isEnabled());
    EXPECT_TRUE(cards().isEmpty());

    set("servers", QVariantList{server("10.0.0.7", "10.0.0.7:52520", "10.0.0.7", false),
                                server("Desk", "linux • 10.0.0.5:52520", "10.0.0.5", true)});
    set("hasSelection", true);
    EXPECT_FALSE(shown("emptyState"));
    const QList<QQuickItem *> list = cards();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(findItem(list[0], QStringLiteral("serverTitle"))->property("text").toString(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(findItem(list[1], QStringLiteral("serverSubtitle"))->property("text").toString(),
              QStringLiteral("linux • 10.0.0.5:52520"));
    EXPECT_FALSE(list[0]->property("selected").toBool());
    EXPECT_TRUE(list[1]->property("selected").toBool());
    EXPECT_TRUE(findItem(list[1], QStringLiteral("serverIcon"))->property("source").toString().endsWith(QStringLiteral("check_circle.svg")));
    EXPECT_TRUE(item("startTestButton")->isEnabled());

    QMetaObject::invokeMethod(list[0], "clicked");
    EXPECT_EQ(m_fake->property("selections").toStringList(), QStringList{QStringLiteral("10.0.0.7:52520")});
    QSignalSpy started(m_screen.get(), SIGNAL(startTest()));
    QMetaObject::invokeMethod(item("startTestButton"), "clicked");
    EXPECT_EQ(m_fake->property("runs").toInt(), 1);
    EXPECT_EQ(started.count(), 1);

    m_screen.reset();
    EXPECT_EQ(m_fake->property("browsingStops").toInt(), 1);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(DiscoveryScreenTest, ManualDialogChecksTextsThenWaitsForTheServer)
{
    ASSERT_NE(openScreen("client/DiscoveryScreen.qml"), nullptr);
    showInWindow();
    QMetaObject::invokeMethod(item("manualButton"), "clicked");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(norvalin::test::waitUntil([&] { return dialog()->property("opened").toBool(); }));
    EXPECT_EQ(dialogItem("portField")->property("text").toString(), QStringLiteral("52520"));
    EXPECT_FALSE(dialogItem("manualError")->isVisible());

    // The host is checked before the port; nothing reaches the controller until both pass.
    submit("   ", "80a");
    EXPECT_EQ(dialogItem("manualError")->property("text").toString(), QStringLiteral("Enter a host or IP address"));
    submit("10.0.0.9", "0");
    EXPECT_EQ(dialogItem("manualError")->property("text").toString(), QStringLiteral("Enter a valid port number"));
    EXPECT_TRUE(m_fake->property("checks").toStringList().isEmpty());

    submit(" 10.0.0.9 ", " 8080 ");
    EXPECT_EQ(m_fake->property("checks").toStringList(), QStringList{QStringLiteral("10.0.0.9:8080")});
    EXPECT_TRUE(dialog()->property("checking").toBool());
    EXPECT_FALSE(dialogItem("addButton")->isEnabled());
    EXPECT_FALSE(dialogItem("cancelButton")->isEnabled());
    EXPECT_FALSE(dialogItem("manualError")->isVisible());
    QMetaObject::invokeMethod(dialogItem("addButton"), "clicked"); // pressed again while checking
    EXPECT_EQ(m_fake->property("checks").toStringList().size(), 1);

    // An answer for another address changes nothing; a failure says which address.
    QMetaObject::invokeMethod(m_fake.get(), "manualServerChecked", Q_ARG(QString, QStringLiteral("10.0.0.1")), Q_ARG(int, 8080), Q_ARG(bool, false));
    EXPECT_TRUE(dialog()->property("checking").toBool());
    QMetaObject::invokeMethod(m_fake.get(), "manualServerChecked", Q_ARG(QString, QStringLiteral("10.0.0.9")), Q_ARG(int, 8080), Q_ARG(bool, false));
    EXPECT_FALSE(dialog()->property("checking").toBool());
    EXPECT_EQ(dialogItem("manualError")->property("text").toString(),
              QStringLiteral("Could not reach a Norvalin server at 10.0.0.9:8080"));
    EXPECT_TRUE(dialog()->property("opened").toBool());

    submit("10.0.0.9", "8080");
    QMetaObject::invokeMethod(m_fake.get(), "manualServerChecked", Q_ARG(QString, QStringLiteral("10.0.0.9")), Q_ARG(int, 8080), Q_ARG(bool, true));
    EXPECT_TRUE(norvalin::test::waitUntil([&] { return !dialog()->property("visible").toBool(); }));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}
