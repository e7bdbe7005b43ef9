// The internet pages in the window: a whole run from the home tile through the notice to
// the result and back home, where the tile shows it; the consent and "About" dialogs; the
// result page's cards drawn from fixed facts. Any QML warning fails a test.
#include "core/norvalin_theme.h"
#include "internet/internet_consent.h"
#include "internet/internet_disclosure.h"
#include "internet/internet_result_screen.h"
#include "internet/internet_test_screen.h"
#include "internet_fixture.h"
#include "support/async.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <set>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

class InternetScreens : public InternetFixture {
protected:
    bool load()
    {
        m_window = loadMain();
        if (!m_window) return false;
        m_stack = findItem(m_window, "pageStack");
        return m_stack != nullptr;
    }
    QQuickItem *currentPage() const { return qvariant_cast<QQuickItem *>(m_stack->property("currentItem")); }
    bool onPage(const char *name) const { return currentPage() && currentPage()->objectName() == QLatin1String(name); }
    QQuickItem *onCurrent(const char *name) const { return findItem(currentPage(), QString::fromLatin1(name)); }
    bool shown(const char *name) const { return onCurrent(name) && onCurrent(name)->isVisible(); }
    int depth() const { return m_stack->property("depth").toInt(); }
    void click(QQuickItem *item) const { QMetaObject::invokeMethod(item, "clicked"); }
    QObject *dialog(const char *name) const
    {
        return m_window->contentItem()->findChild<QObject *>(QString::fromLatin1(name));
    }

    QQuickWindow *m_window = nullptr;
    QQuickItem *m_stack = nullptr;
};

TEST_F(InternetScreens, FromTheNoticeToTheResultAndBackHome)
{
    ASSERT_TRUE(load());
    QQuickItem *tile = findItem(m_window, "tile_internet");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isEnabled());
    EXPECT_EQ(tile->property("subtitle").toString(), QStringLiteral("Your connection to the wider internet"));

    click(tile);
    ASSERT_TRUE(waitUntil([&] { return onPage("internetTestScreen"); }));
    EXPECT_TRUE(shown("noticeView"));
    EXPECT_FALSE(shown("startView"));
    click(onCurrent("understandButton"));
    ASSERT_TRUE(waitUntil([&] { return shown("startView"); }));
    EXPECT_FALSE(shown("noticeView"));
    EXPECT_TRUE(m_settings.internetTestDisclosureAccepted());
    EXPECT_EQ(m_service.connections(), 0) << "nothing is sent before the test starts";

    click(onCurrent("startButton"));
    std::set<QString> labels;
    ASSERT_TRUE(waitUntil([&] {
        if (onPage("internetTestScreen") && shown("runningView")) labels.insert(onCurrent("phaseLabel")->property("text").toString());
        return onPage("internetResultScreen");
    }, 30s)) << (onCurrent("errorMessage") ? onCurrent("errorMessage")->property("text").toString().toStdString() : "");
    EXPECT_TRUE(labels.count(QStringLiteral("Download")));
    EXPECT_TRUE(labels.count(QStringLiteral("Upload")));
    EXPECT_EQ(depth(), 2) << "the result replaces the test page";

    InternetController *controller = m_app.internetController();
    ASSERT_TRUE(waitUntil([&] { return !controller->finalizing(); }, 15s));
    ASSERT_TRUE(waitUntil([&] { return shown("sentence"); }));
    EXPECT_TRUE(onCurrent("downloadTile")->property("text").toString().endsWith(QStringLiteral("\u00a0Mbps")));
    EXPECT_EQ(onCurrent("contextLine")->property("text").toString().right(19), QStringLiteral("Cloudflare edge TST"));
    EXPECT_TRUE(shown("lanTestButton")) << "no LAN result to compare with";
    EXPECT_NE(onCurrent("gradeLetter")->property("text").toString(), QStringLiteral("—"));

    click(onCurrent("doneButton"));
    ASSERT_TRUE(waitUntil([&] { return depth() == 1; }));
    EXPECT_EQ(controller->uiPhase(), InternetController::UiPhase::idle);
    const QList<InternetHistoryEntry> rows = runTask(m_history.internetEntries());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().networkId, QStringLiteral("192.168.1.0/24"));
    ASSERT_TRUE(waitUntil([&] { return tile->property("subtitle").toString().startsWith(QStringLiteral("Last test: ")); }));
    EXPECT_TRUE(tile->property("subtitle").toString().endsWith(QStringLiteral(" Mbps • just now")));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(InternetScreens, AnAgreementThatCannotBeSavedKeepsTheNoticeAndSaysWhy)
{
    // A file where the settings' directory must be: every write of the settings fails.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
    QFile blocker(m_dir.filePath(QStringLiteral("config/norvalin")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(load());
    click(findItem(m_window, "tile_internet"));
    ASSERT_TRUE(waitUntil([&] { return onPage("internetTestScreen"); }));
    EXPECT_FALSE(shown("acceptError"));
    click(onCurrent("understandButton"));
    ASSERT_TRUE(waitUntil([&] { return shown("acceptError"); }));
    EXPECT_TRUE(onCurrent("acceptError")->property("text").toString().startsWith(QStringLiteral("Saving failed: could not write the settings")))
        << onCurrent("acceptError")->property("text").toString().toStdString();
    EXPECT_TRUE(shown("noticeView"));
    EXPECT_FALSE(m_settings.internetTestDisclosureAccepted());
    EXPECT_EQ(m_service.connections(), 0);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(InternetScreens, NotNowLeavesAndLeavingCancelsARunningTest)
{
    ASSERT_TRUE(load());
    click(findItem(m_window, "tile_internet"));
    ASSERT_TRUE(waitUntil([&] { return onPage("internetTestScreen"); }));
    click(onCurrent("notNowButton"));
    ASSERT_TRUE(waitUntil([&] { return depth() == 1; }));
    EXPECT_FALSE(m_settings.internetTestDisclosureAccepted());

    runTask(m_settings.acceptInternetTestDisclosure());
    click(findItem(m_window, "tile_internet"));
    ASSERT_TRUE(waitUntil([&] { return onPage("internetTestScreen") && shown("startView"); }));
    click(onCurrent("startButton"));
    InternetController *controller = m_app.internetController();
    // Past the idle latency: the download has begun.
    ASSERT_TRUE(waitUntil([&] { return controller->phase().value_or(InternetPhase::ping) != InternetPhase::ping; }, 15s));
    QMetaObject::invokeMethod(m_window, "back");
    ASSERT_TRUE(waitUntil([&] { return depth() == 1; }));
    EXPECT_EQ(controller->uiPhase(), InternetController::UiPhase::idle);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(InternetScreens, ConsentDialog)
{
    ASSERT_TRUE(load());
    QPointer<QQuickItem> home = findItem(m_window, "homeScreen");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));

    // Asked and declined: nothing on record, no token.
    std::optional<const InternetTestConsent *> answer;
    auto ask = [&]() -> QCoro::Task<void> { answer = co_await requestInternetTestConsent(home, &m_settings); };
    auto declining = ask();
    ASSERT_TRUE(waitUntil([&] { return dialog("internetConsentDialog") && dialog("internetConsentDialog")->property("opened").toBool(); }));
    QObject *consent = dialog("internetConsentDialog");
    EXPECT_EQ(consent->property("closePolicy").toInt() & 0x3, 0) << "a click outside does not close it";
    click(qobject_cast<QQuickItem *>(consent->findChild<QObject *>(QStringLiteral("notNowButton"))));
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, nullptr);
    EXPECT_FALSE(m_settings.internetTestDisclosureAccepted());
    ASSERT_TRUE(waitUntil([&] { return !dialog("internetConsentDialog"); })) << "the dialog goes once answered";

    // Agreed: on record, and the token.
    answer.reset();
    auto agreeing = ask();
    ASSERT_TRUE(waitUntil([&] { return dialog("internetConsentDialog") && dialog("internetConsentDialog")->property("opened").toBool(); }));
    click(qobject_cast<QQuickItem *>(dialog("internetConsentDialog")->findChild<QObject *>(QStringLiteral("understandButton"))));
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, InternetTestConsent::granted(m_settings));
    EXPECT_NE(*answer, nullptr);
    EXPECT_TRUE(m_settings.internetTestDisclosureAccepted());

    // On record: the token without a dialog.
    answer.reset();
    auto already = ask();
    EXPECT_TRUE(answer.has_value() && *answer != nullptr);
    QTest::qWait(50);
    EXPECT_EQ(dialog("internetConsentDialog"), nullptr);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(InternetScreens, AboutThisTestShowsTheNoticeForReading)
{
    runTask(m_settings.acceptInternetTestDisclosure());
    ASSERT_TRUE(load());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    click(findItem(m_window, "tile_internet"));
    ASSERT_TRUE(waitUntil([&] { return onPage("internetTestScreen") && shown("startView"); }));
    click(onCurrent("aboutButton"));
    ASSERT_TRUE(waitUntil([&] { return dialog("internetInfoDialog") && dialog("internetInfoDialog")->property("opened").toBool(); }));
    QObject *info = dialog("internetInfoDialog");
    EXPECT_EQ(info->property("heading").toString(), QStringLiteral("This test leaves your network"));
    EXPECT_EQ(info->property("paragraphs").toStringList().size(), 3);
    EXPECT_FALSE(qobject_cast<QQuickItem *>(info->findChild<QObject *>(QStringLiteral("understandButton")))->isVisible());
    click(qobject_cast<QQuickItem *>(info->findChild<QObject *>(QStringLiteral("closeButton"))));
    ASSERT_TRUE(waitUntil([&] { return !dialog("internetInfoDialog"); }));
    EXPECT_TRUE(m_settings.internetTestDisclosureAccepted()) << "reading changes nothing";
    EXPECT_EQ(m_service.connections(), 0);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// The result page over fixed facts: the cards that a real run here does not reach.
TEST_F(InternetScreens, ResultCardsFollowTheFacts)
{
    InternetResultScreenState state;
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/internet/InternetResultScreen.qml")));
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("result"), QVariant::fromValue(&state)}}));
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    auto *page = qobject_cast<QQuickItem *>(object.get());
    page->setSize(QSizeF(420, 800));
    const auto visible = [&](const char *name) {
        QQuickItem *item = findItem(page, QString::fromLatin1(name));
        return item && item->isVisible();
    };
    EXPECT_FALSE(visible("bottleneckCard")) << "an empty page without a result";

    InternetResultFacts facts;
    facts.result = InternetTestResult{};
    facts.result->downloadMbps = 80;
    facts.finalizing = true;
    state.setFacts(facts);
    EXPECT_TRUE(visible("pendingText"));
    EXPECT_FALSE(visible("sentence"));
    EXPECT_EQ(findItem(page, QStringLiteral("gradeLetter"))->property("text").toString(), QStringLiteral("—"));
    EXPECT_FALSE(visible("gradeDescription"));

    facts.finalizing = false;
    facts.assessment = BottleneckAssessment{BottleneckCase::internetLimited, 80, 400.0,
                                            QDateTime::currentDateTime().addSecs(-600), QStringLiteral("wifi")};
    facts.result->latencyUnderLoad.grade = BufferbloatGrade::d;
    facts.result->latencyUnderLoad.bloat = 150;
    state.setFacts(facts);
    EXPECT_FALSE(visible("pendingText"));
    EXPECT_TRUE(visible("sentence"));
    EXPECT_TRUE(visible("causeNote"));
    EXPECT_TRUE(visible("matchNote"));
    EXPECT_TRUE(visible("wirelessNote"));
    EXPECT_FALSE(visible("lanTestButton"));
    EXPECT_EQ(findItem(page, QStringLiteral("gradeBadge"))->property("border").value<QObject *>()->property("color").value<QColor>(),
              norvalinTheme().secondary);
    EXPECT_FALSE(visible("detailLines")) << "details start closed";
    QMetaObject::invokeMethod(findItem(page, QStringLiteral("detailsToggle")), "toggle");
    EXPECT_TRUE(visible("detailLines"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

} // namespace
