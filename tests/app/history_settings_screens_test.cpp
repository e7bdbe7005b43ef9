// The history page (cards that follow the store, details, export) and the settings page
// (device name, network names, the agreement), each loaded with QML warnings as failures.
#include "core/about_screen.h"
#include "app_fixture.h"
#include "history/history_screen.h"
#include "history/internet_chart.h"
#include "settings_screen.h"
#include "core/errors.h"
#include "support/async.h"
#include "support/memory_preferences.h"
#include "support/raw_sqlite.h"
#include "support/temp_files.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace norvalin;
using norvalin::test::runTask;
using norvalin::test::waitUntil;

namespace {

class ScreensTest : public norvalin::test::AppFixture {
protected:
    void lan(const QString &peer, const QString &direction, double dl, std::optional<QString> network = std::nullopt)
    {
        runTask(m_history.insert(direction, peer, QStringLiteral("app"),
                                 direction == QStringLiteral("sent") ? QStringLiteral("client") : QStringLiteral("server"),
                                 QStringLiteral("wifi"), network, dl, dl / 2, 3.4, 0.5));
    }
    QQuickItem *open(const char *file, const char *property, QObject *state)
    {
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/") + QString::fromLatin1(file)));
        m_page.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QString::fromLatin1(property), QVariant::fromValue(state)}})));
        EXPECT_NE(m_page, nullptr) << component.errorString().toStdString();
        if (!m_page) return nullptr;
        // In a window: lists lay out their delegates only there.
        m_page->setParentItem(m_window.contentItem());
        m_page->setSize(QSizeF(480, 900));
        m_window.resize(480, 900);
        m_window.show();
        return m_page.get();
    }
    // The page goes before the state it shows.
    void TearDown() override { m_page.reset(); }
    QQuickItem *item(const QString &name) const { return findItem(m_page.get(), name); }
    QString text(const QString &name) const { return item(name) ? item(name)->property("text").toString() : QString(); }

    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_page;
};

} // namespace

TEST(HistoryWording, CountLineChipsAndRows)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    PeerSummary one;
    one.testCount = 1;
    one.latest.createdAt = now.addSecs(-120);
    EXPECT_EQ(peerCountLine(one, now), QStringLiteral("1 test • last 2m ago"));
    one.testCount = 2;
    EXPECT_EQ(peerCountLine(one, now), QStringLiteral("2 tests • last 2m ago"));

    HistoryEntry e;
    e.peerKind = QStringLiteral("browser");
    e.direction = QStringLiteral("received");
    EXPECT_EQ(peerChips(e), (QStringList{QStringLiteral("browser"), QStringLiteral("received")}));
    e.direction = QStringLiteral("sent");
    e.sameHost = true;
    EXPECT_EQ(peerChips(e), (QStringList{QStringLiteral("browser"), QStringLiteral("sent"), QStringLiteral("same device")}));

    e.dlMbps = 412.44;
    e.ulMbps = 9.96;
    e.createdAt = now;
    e.link.kind = LinkKind::ethernet;
    e.link.linkRateMbps = 1000;
    EXPECT_EQ(entryTitle(e), QStringLiteral("412.4 / 10.0 Mbps"));
    EXPECT_EQ(entrySubtitle(e, now), QStringLiteral("sent • just now • same device • ") + e.link.summary());

    InternetHistoryEntry i;
    i.pingMs = 12;
    EXPECT_FALSE(loadedLatencyMs(i));
    i.bloatMs = 30;
    EXPECT_EQ(loadedLatencyMs(i), 42);
}

TEST(InternetChartAxes, ValueTicksAreRoundAndCoverTheMaximum)
{
    struct Case {
        double max;
        QList<double> ticks;
    } cases[] = {
        {0, {0, 1}},
        {-3, {0, 1}},
        {std::nan(""), {0, 1}},
        {1, {0, 0.5, 1}},
        {412.4, {0, 200, 400, 600}},
        {95, {0, 50, 100}},
        {1000, {0, 500, 1000}},
    };
    for (const Case &c : cases) EXPECT_EQ(valueAxisTicks(c.max), c.ticks) << c.max;
}

TEST(InternetChartAxes, DateTicksFallOnMidnightsAndThinOut)
{
    const QDateTime start(QDate(2026, 1, 1), QTime(9, 30));
    const QDateTime end = start.addDays(29);
    const QList<DateTick> every = dateAxisTicks(start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch(), 100);
    ASSERT_EQ(every.size(), 29); // the first day began before the first result
    EXPECT_EQ(every.first().label, QStringLiteral("2 Jan"));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(every.first().msecs).time(), QTime(0, 0));
    const QList<DateTick> few = dateAxisTicks(start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch(), 5);
    EXPECT_LE(few.size(), 5);
    EXPECT_GE(few.size(), 4);
    // Results of one day still get a date.
    const QList<DateTick> oneDay = dateAxisTicks(start.toMSecsSinceEpoch(), start.addSecs(3600).toMSecsSinceEpoch(), 5);
    ASSERT_EQ(oneDay.size(), 1);
    EXPECT_EQ(oneDay.first().label, QStringLiteral("1 Jan"));
}

TEST_F(ScreensTest, HistoryFollowsTheStoreWithoutAReload)
{
    HistoryScreenState state;
    state.setStore(&m_history);
    ASSERT_NE(open("history/HistoryScreen.qml", "history", &state), nullptr);
    ASSERT_TRUE(waitUntil([&] { return state.loaded(); }));
    EXPECT_TRUE(item(QStringLiteral("emptyText"))->isVisible());

    lan(QStringLiteral("Study PC"), QStringLiteral("sent"), 400);
    ASSERT_TRUE(waitUntil([&] { return state.peers()->count() == 1; }));
    QQuickItem *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = item(QStringLiteral("peerCard_Study PC"))) != nullptr; }));
    EXPECT_TRUE(findItem(card, QStringLiteral("countLine"))->property("text").toString().startsWith(QStringLiteral("1 test •")));
    EXPECT_FALSE(item(QStringLiteral("emptyText"))->isVisible());

    // A second peer goes on top; the first card stays the same delegate.
    QSignalSpy resets(state.peers(), &QAbstractItemModel::modelReset);
    lan(QStringLiteral("Phone"), QStringLiteral("received"), 120);
    ASSERT_TRUE(waitUntil([&] { return state.peers()->count() == 2; }));
    EXPECT_EQ(state.peers()->summary(0).peerName, QStringLiteral("Phone"));
    EXPECT_EQ(item(QStringLiteral("peerCard_Study PC")), card);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(state.peers()->data(state.peers()->index(0), PeerSummaryModel::ChipsRole).toStringList().value(1),
              QStringLiteral("received"));

    // Expanding loads the peer's tests once; a new result reaches the open list.
    PeerEntriesModel *entries = state.entriesOf(QStringLiteral("Study PC"));
    EXPECT_EQ(state.entriesOf(QStringLiteral("Study PC")), entries);
    ASSERT_TRUE(waitUntil([&] { return !entries->loading(); }));
    EXPECT_EQ(entries->rowCount(), 1);
    lan(QStringLiteral("Study PC"), QStringLiteral("sent"), 410);
    ASSERT_TRUE(waitUntil([&] { return entries->rowCount() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return state.peers()->summary(0).testCount == 2; }));
    EXPECT_EQ(state.peers()->summary(0).peerName, QStringLiteral("Study PC"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(ScreensTest, FailingLoadsAndTheInternetSection)
{
    // A directory where the database should be: every query fails.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked.db"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    HistoryStore broken(blocked);
    HistoryScreenState state;
    QSignalSpy messages(&state, &HistoryScreenState::message);
    state.setStore(&broken);
    ASSERT_TRUE(waitUntil([&] { return state.loaded(); }));
    EXPECT_EQ(state.peers()->count(), 0);
    EXPECT_EQ(messages.count(), 0); // the first load says nothing: the page reads as empty
    runTask(state.load(true));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("Couldn't refresh history."));
    EXPECT_EQ(messages.at(0).at(1).toInt(), 4000);

    HistoryScreenState internet;
    runTask(m_history.insertInternet(300.04, 40, 11.6, 1.2, 30.2, QStringLiteral("B"), QStringLiteral("wifi"),
                                     QStringLiteral("10.0.0.0/24")));
    runTask(m_history.labels().setLabel(QStringLiteral("10.0.0.0/24"), QStringLiteral("Home")));
    internet.setStore(&m_history);
    ASSERT_TRUE(waitUntil([&] { return internet.loaded(); }));
    EXPECT_TRUE(internet.hasInternet());
    EXPECT_EQ(internet.internetHeadline(), QStringLiteral("300.0 / 40.0 Mbps"));
    EXPECT_TRUE(internet.internetDetails().startsWith(QStringLiteral("Ping 12 ms • 42 ms under load • ")));
    EXPECT_TRUE(internet.internetDetails().endsWith(QStringLiteral(" • Home")));
    EXPECT_EQ(internet.internetGrade(), QStringLiteral("B"));
}

TEST_F(ScreensTest, ExportWritesTheFileAndSaysWhere)
{
    norvalin::test::EnvGuard home("HOME", m_dir.path().toUtf8());
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Downloads")));
    lan(QStringLiteral("Study PC"), QStringLiteral("sent"), 400, QStringLiteral("10.0.0.0/24"));
    runTask(m_history.labels().setLabel(QStringLiteral("10.0.0.0/24"), QStringLiteral("Home office")));
    HistoryScreenState state;
    state.clock = [] { return QDateTime(QDate(2026, 1, 7), QTime(9, 5, 3), Qt::UTC); };
    state.setStore(&m_history);
    ASSERT_NE(open("history/HistoryScreen.qml", "history", &state), nullptr);
    ASSERT_TRUE(waitUntil([&] { return state.loaded(); }));
    QSignalSpy messages(&state, &HistoryScreenState::message);

    QList<bool> exporting;
    QObject::connect(&state, &HistoryScreenState::changed, [&] { exporting << state.exporting(); });
    state.exportCsv();
    ASSERT_TRUE(waitUntil([&] { return messages.count() >= 1; }));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(exporting, (QList<bool>{true, false})); // the button was disabled meanwhile
    const QString path = m_dir.filePath(QStringLiteral("Downloads/norvalin-history-20260107-090503.csv"));
    EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("Saved 1 result to ") + path);
    EXPECT_EQ(messages.at(0).at(1).toInt(), 6000);
    EXPECT_FALSE(state.exporting());
    EXPECT_TRUE(item(QStringLiteral("exportButton"))->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("footMessage"))->isVisible(); }));
    EXPECT_EQ(text(QStringLiteral("footMessageText")), QStringLiteral("Saved 1 result to ") + path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral(",Home office,")));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(ScreensTest, SettingsDeviceNameAndAgreement)
{
    runTask(m_settings.acceptInternetTestDisclosure());
    SettingsScreenState state;
    state.networkIdentity = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    state.setSettings(&m_settings);
    state.setStore(&m_history);
    ASSERT_NE(open("SettingsScreen.qml", "settings", &state), nullptr);
    EXPECT_EQ(text(QStringLiteral("nameField")), m_settings.deviceName());
    ASSERT_TRUE(waitUntil([&] { return !state.networksLoading(); }));
    EXPECT_TRUE(item(QStringLiteral("noNetwork"))->isVisible());

    const QString before = m_settings.deviceName();
    runTask(state.saveNameNow(QStringLiteral("   ")));
    EXPECT_EQ(state.nameError(), QStringLiteral("Name must be 1-64 characters."));
    EXPECT_EQ(m_settings.deviceName(), before);
    EXPECT_TRUE(item(QStringLiteral("nameError"))->isVisible());
    state.nameEdited();
    EXPECT_TRUE(state.nameError().isEmpty());
    runTask(state.saveNameNow(QStringLiteral(" Study PC ")));
    EXPECT_TRUE(state.nameSaved());
    EXPECT_EQ(m_settings.deviceName(), QStringLiteral("Study PC"));

    EXPECT_TRUE(item(QStringLiteral("withdrawButton"))->isVisible());
    EXPECT_TRUE(state.agreementText().startsWith(QStringLiteral("You have agreed")));
    runTask(state.withdrawNow());
    EXPECT_FALSE(m_settings.internetTestDisclosureAccepted());
    EXPECT_TRUE(state.agreementText().startsWith(QStringLiteral("You have not agreed")));
    EXPECT_FALSE(item(QStringLiteral("withdrawButton"))->isVisible());
    EXPECT_TRUE(item(QStringLiteral("withdrawnLine"))->isVisible());
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// The service the internet test measures, set on the page with the checks of `norvalin
// settings internet-test service`: what the command refuses, the page refuses and keeps the
// setting; what it stores, the notice names.
TEST_F(ScreensTest, SettingsServiceTakesWhatTheCommandTakes)
{
    QTemporaryDir dir;
    const QString ca = norvalin::test::emptyFileIn(dir, QStringLiteral("ca.pem"));
    ASSERT_FALSE(ca.isEmpty());
    SettingsScreenState state;
    state.networkIdentity = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    state.setSettings(&m_settings);
    ASSERT_NE(open("SettingsScreen.qml", "settings", &state), nullptr);
    EXPECT_EQ(text(QStringLiteral("serviceField")), QStringLiteral("https://speed.cloudflare.com"));

    const struct {
        const char *url;
        QString caFile;
        const char *says;
    } refused[] = {
        {"http://speed.example.test", {}, "is not an https:// address"},
        {"https://speed.example.test/up", {}, "must be only https://, a host and an optional port"},
        {"", {}, "is not an https:// address"},
        {"https://speed.example.test", QStringLiteral("/nonexistent.pem"), "cannot be read"},
    };
    for (const auto &c : refused) {
        state.saveService(QString::fromUtf8(c.url), c.caFile);
        EXPECT_TRUE(state.serviceError().contains(QString::fromUtf8(c.says))) << c.url << ": " << state.serviceError().toStdString();
        EXPECT_EQ(m_settings.internetServiceUrl(), QStringLiteral("https://speed.cloudflare.com")) << c.url;
        EXPECT_TRUE(item(QStringLiteral("serviceError"))->isVisible());
    }
    state.serviceEdited();
    EXPECT_TRUE(state.serviceError().isEmpty());

    state.saveService(QStringLiteral(" https://speed.example.test:8443/ "), ca);
    ASSERT_TRUE(waitUntil([&] { return !state.serviceSaved().isEmpty(); }));
    EXPECT_EQ(m_settings.internetServiceUrl(), QStringLiteral("https://speed.example.test:8443"));
    EXPECT_EQ(m_settings.internetCaFile(), ca);
    EXPECT_EQ(state.serviceSaved(), QStringLiteral("Saved. The notice now names speed.example.test."));
    EXPECT_TRUE(state.noticeParagraphs().first().contains(QStringLiteral(" at speed.example.test.")));
    EXPECT_TRUE(item(QStringLiteral("serviceSaved"))->isVisible());

    QMetaObject::invokeMethod(item(QStringLiteral("defaultServiceButton")), "clicked");
    ASSERT_TRUE(waitUntil([&] { return m_settings.internetServiceUrl() == QStringLiteral("https://speed.cloudflare.com"); }));
    EXPECT_TRUE(m_settings.internetCaFile().isEmpty());
    EXPECT_EQ(text(QStringLiteral("serviceField")), QStringLiteral("https://speed.cloudflare.com"));
    EXPECT_TRUE(state.noticeParagraphs().first().contains(QStringLiteral(" at speed.cloudflare.com.")));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(ScreensTest, SettingsNetworkNamesReachTheHistory)
{
    const QString home = QStringLiteral("192.168.1.0/24"), office = QStringLiteral("10.0.0.0/24");
    runTask(m_history.labels().setLabel(home, QStringLiteral("Home")));
    runTask(m_history.labels().setLabel(office, QStringLiteral("Office")));
    lan(QStringLiteral("Study PC"), QStringLiteral("sent"), 400, home);
    SettingsScreenState state;
    state.networkIdentity = [home]() -> QCoro::Task<std::optional<QString>> { co_return home; };
    state.setSettings(&m_settings);
    state.setStore(&m_history);
    ASSERT_NE(open("SettingsScreen.qml", "settings", &state), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !state.networksLoading(); }));
    EXPECT_EQ(text(QStringLiteral("labelField")), QStringLiteral("Home")); // the current network's name
    EXPECT_EQ(state.labels()->count(), 2);

    runTask(state.saveLabelNow(QStringLiteral("")));
    EXPECT_EQ(state.labelError(), QStringLiteral("Label must be 1-64 characters."));
    runTask(state.saveLabelNow(QStringLiteral(" Living Room ")));
    EXPECT_TRUE(state.labelSaved());
    EXPECT_EQ(state.labels()->count(), 2); // replaced, not added
    EXPECT_EQ(runTask(m_history.allEntries()).first().networkLabel, QStringLiteral("Living Room"));

    // Deleting another network's name leaves the field; deleting the current one empties it.
    QSignalSpy resets(&state, &SettingsScreenState::labelFieldReset);
    runTask(state.deleteLabelNow(office));
    EXPECT_EQ(resets.count(), 0);
    runTask(state.renameLabelNow(home, QStringLiteral("  ")));
    EXPECT_EQ(resets.count(), 0); // refused: nothing stored
    runTask(state.renameLabelNow(home, QStringLiteral("Den")));
    ASSERT_EQ(resets.count(), 1);
    EXPECT_EQ(text(QStringLiteral("labelField")), QStringLiteral("Den"));
    runTask(state.deleteLabelNow(home));
    EXPECT_EQ(text(QStringLiteral("labelField")), QString());
    EXPECT_EQ(state.labels()->count(), 0);
    EXPECT_FALSE(runTask(m_history.allEntries()).first().networkLabel);
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

// Preferences that refuse every write once told to, as a full disk does.
struct RefusingPreferences : norvalin::test::MemoryPreferences {
    bool refuse = false;
    void setValue(const QString &key, const QVariant &v) override
    {
        if (refuse) throw Error::generic(QStringLiteral("the disk is full"));
        MemoryPreferences::setValue(key, v);
    }
    void remove(const QString &key) override
    {
        if (refuse) throw Error::generic(QStringLiteral("the disk is full"));
        MemoryPreferences::remove(key);
    }
};

TEST_F(ScreensTest, SettingsWritesThatFailSayWhyAndKeepTheOldValues)
{
    auto prefs = std::make_unique<RefusingPreferences>();
    RefusingPreferences *refusing = prefs.get();
    SettingsService settings(std::move(prefs));
    runTask(settings.setDeviceName(QStringLiteral("Desk")));
    runTask(settings.acceptInternetTestDisclosure());
    refusing->refuse = true;
    const QString home = QStringLiteral("192.168.1.0/24");
    runTask(m_history.labels().setLabel(home, QStringLiteral("Home")));
    {
        // The history database now turns away every change to the network names.
        norvalin::test::RawSqlite db(historyPath());
        for (const std::string op : {"INSERT", "UPDATE", "DELETE"}) {
            db.exec("CREATE TRIGGER refuse_" + op + " BEFORE " + op +
                    " ON network_labels BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
        }
    }
    SettingsScreenState state;
    state.networkIdentity = [home]() -> QCoro::Task<std::optional<QString>> { co_return home; };
    state.setSettings(&settings);
    state.setStore(&m_history);
    ASSERT_NE(open("SettingsScreen.qml", "settings", &state), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !state.networksLoading(); }));

    runTask(state.saveNameNow(QStringLiteral("Attic")));
    EXPECT_FALSE(state.nameSaved());
    EXPECT_EQ(state.nameError(), QStringLiteral("Saving failed: the disk is full. The name is still \"Desk\"."));
    EXPECT_EQ(settings.deviceName(), QStringLiteral("Desk"));
    EXPECT_TRUE(item(QStringLiteral("nameError"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("nameSaved"))->isVisible());

    runTask(state.saveLabelNow(QStringLiteral("Den")));
    EXPECT_FALSE(state.labelSaved());
    EXPECT_TRUE(state.labelError().startsWith(QStringLiteral("Saving failed: "))) << state.labelError().toStdString();
    EXPECT_TRUE(state.labelError().contains(QStringLiteral("the disk is full")));
    EXPECT_TRUE(item(QStringLiteral("labelError"))->isVisible());
    EXPECT_EQ(state.currentLabel(), QStringLiteral("Home"));

    QSignalSpy renames(&state, &SettingsScreenState::renameFinished);
    QSignalSpy resets(&state, &SettingsScreenState::labelFieldReset);
    runTask(state.renameLabelNow(home, QStringLiteral("Den")));
    ASSERT_EQ(renames.count(), 1);
    EXPECT_TRUE(renames.at(0).at(1).toString().contains(QStringLiteral("the disk is full")));
    EXPECT_EQ(resets.count(), 0);

    runTask(state.deleteLabelNow(home));
    EXPECT_TRUE(state.labelsError().contains(QStringLiteral("the disk is full")));
    EXPECT_TRUE(item(QStringLiteral("labelsError"))->isVisible());
    EXPECT_EQ(state.labels()->count(), 1);
    EXPECT_EQ(resets.count(), 0);

    runTask(state.withdrawNow());
    EXPECT_FALSE(state.withdrawn());
    EXPECT_TRUE(settings.internetTestDisclosureAccepted());
    EXPECT_EQ(state.withdrawError(),
              QStringLiteral("Saving failed: the disk is full. The agreement is still on record."));
    EXPECT_TRUE(item(QStringLiteral("withdrawError"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("withdrawnLine"))->isVisible());
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
    m_page.reset(); // before the settings it shows
}

TEST_F(ScreensTest, RenameDialogKeepsItsErrorUntilEdited)
{
    SettingsScreenState state;
    state.networkIdentity = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/RenameNetworkDialog.qml")));
    std::unique_ptr<QObject> dialog(
        component.createWithInitialProperties({{QStringLiteral("state"), QVariant::fromValue(&state)},
                                               {QStringLiteral("parent"), QVariant::fromValue(m_window.contentItem())}}));
    m_window.show();
    ASSERT_NE(dialog, nullptr) << component.errorString().toStdString();
    QSignalSpy renamed(dialog.get(), SIGNAL(renamed(QString, QString)));
    QMetaObject::invokeMethod(dialog.get(), "openFor", Q_ARG(QString, QStringLiteral("10.0.0.0/24")),
                              Q_ARG(QString, QStringLiteral("Home")));
    QObject *field = dialog->findChild<QObject *>(QStringLiteral("renameField"));
    ASSERT_NE(field, nullptr);
    field->setProperty("text", QStringLiteral(" "));
    QMetaObject::invokeMethod(dialog.get(), "save");
    EXPECT_EQ(dialog->property("errorText").toString(), QStringLiteral("Label must be 1-64 characters."));
    EXPECT_EQ(renamed.count(), 0);
    field->setProperty("text", QStringLiteral(" Den "));
    QMetaObject::invokeMethod(dialog.get(), "save");
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(1).toString(), QStringLiteral("Den"));
    // It stays open until the name is stored, and says why when it was not.
    EXPECT_TRUE(dialog->property("visible").toBool());
    Q_EMIT state.renameFinished(QStringLiteral("10.0.0.0/24"), QStringLiteral("Saving failed: the disk is full."));
    EXPECT_EQ(dialog->property("errorText").toString(), QStringLiteral("Saving failed: the disk is full."));
    EXPECT_TRUE(dialog->property("visible").toBool());
    Q_EMIT state.renameFinished(QStringLiteral("10.0.0.0/24"), QString());
    EXPECT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

TEST_F(ScreensTest, AboutListsEveryShippedLibraryWithItsLicence)
{
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/core/AboutScreen.qml")));
    m_page.reset(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_NE(m_page, nullptr) << component.errorString().toStdString();
    LicenceListModel model;
    QStringList names;
    for (int i = 0; i < model.rowCount(); ++i) {
        names << model.data(model.index(i), LicenceListModel::NameRole).toString();
        // Every library's licence is installed on this machine, as the package needs.
        EXPECT_FALSE(model.data(model.index(i), LicenceListModel::SourceRole).toString().isEmpty()) << names.last().toStdString();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Qt"), QStringLiteral("QCoro"), QStringLiteral("libcurl"),
                                  QStringLiteral("libmicrohttpd"), QStringLiteral("Avahi"), QStringLiteral("SQLite"),
                                  QStringLiteral("libqrencode"), QStringLiteral("nlohmann-json"), QStringLiteral("libnl")}));
    EXPECT_TRUE(model.ownLicence().startsWith(QStringLiteral("MIT License")));
    EXPECT_TRUE(licenceText({QStringLiteral("Missing"), {QStringLiteral("/nonexistent/copyright")}})
                    .startsWith(QStringLiteral("The licence file of Missing is not installed")));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}
