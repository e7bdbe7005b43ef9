#include "core/errors.h"
#include "core/settings_service.h"
#include "platform/ini_preferences.h"
#include "support/async.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvalin;
using norvalin::test::runTask;

namespace {

// Counts writes, and fails them on request.
class FakePreferences final : public Preferences {
public:
    std::map<QString, QVariant> values;
    int writes = 0;
    bool failWrites = false;

    void reload() override {}
    std::optional<QVariant> value(const QString &key) const override
    {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<QVariant>(it->second);
    }
    void setValue(const QString &key, const QVariant &value) override
    {
        ++writes;
        if (failWrites) throw Error::generic(QStringLiteral("disk full"));
        values[key] = value;
    }
    void remove(const QString &key) override
    {
        ++writes;
        if (failWrites) throw Error::generic(QStringLiteral("disk full"));
        values.erase(key);
    }
};

struct Fixture {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("norvalin/norvalin.conf")); }
    std::unique_ptr<SettingsService> open()
    {
        auto settings = std::make_unique<SettingsService>(std::make_unique<IniPreferences>(path()));
        runTask(settings->load());
        return settings;
    }
    QSettings file() const { return QSettings(path(), QSettings::IniFormat); }
};

} // namespace

TEST(SettingsService, FirstStartHasTheDefaults)
{
    Fixture f;
    auto settings = f.open();
    EXPECT_EQ(settings->deviceName(), QStringLiteral("Norvalin on linux"));
    EXPECT_FALSE(settings->internetTestDisclosureAccepted());
}

TEST(SettingsService, DefaultFileFollowsXdgConfigHome)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(IniPreferences::defaultPath(), dir.path() + QStringLiteral("/norvalin/norvalin.conf"));
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(SettingsService, DeviceNameIsTrimmedCheckedStoredAndNotified)
{
    struct Case {
        QString input;
        bool accepted;
        QString stored; // the name afterwards
    };
    const QString sixtyFour(64, u'x');
    const Case cases[] = {
        {QStringLiteral("  Kitchen laptop \t"), true, QStringLiteral("Kitchen laptop")},
        {QStringLiteral("   "), false, QStringLiteral("Kitchen laptop")},
        {QString(65, u'y'), false, QStringLiteral("Kitchen laptop")},
        {QStringLiteral(" ") + sixtyFour + QStringLiteral(" "), true, sixtyFour},
        {QString(), false, sixtyFour},
        // Characters that mean something in an INI file come back as they were.
        {QStringLiteral("Mia's PC, upstairs; #1 = \"best\" [k\u00fcche]"), true,
         QStringLiteral("Mia's PC, upstairs; #1 = \"best\" [k\u00fcche]")},
    };
    Fixture f;
    auto settings = f.open();
    QSignalSpy changed(settings.get(), &SettingsService::changed);
    int expectedSignals = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(runTask(settings->setDeviceName(c.input)), c.accepted) << c.input.toStdString();
        expectedSignals += c.accepted ? 1 : 0;
        EXPECT_EQ(settings->deviceName(), c.stored);
        EXPECT_EQ(changed.count(), expectedSignals);
        EXPECT_EQ(f.file().value(QStringLiteral("device_name")).toString(), c.stored);
    }
    // A later start reads the stored name.
    EXPECT_EQ(f.open()->deviceName(), cases[std::size(cases) - 1].stored);
}

TEST(SettingsService, SameNameAgainWritesButDoesNotNotify)
{
    auto store = std::make_unique<FakePreferences>();
    FakePreferences *fake = store.get();
    SettingsService settings(std::move(store));
    QSignalSpy changed(&settings, &SettingsService::changed);
    EXPECT_TRUE(runTask(settings.setDeviceName(QStringLiteral("Den"))));
    EXPECT_TRUE(runTask(settings.setDeviceName(QStringLiteral(" Den "))));
    EXPECT_EQ(fake->writes, 2);
    EXPECT_EQ(changed.count(), 1);
}

TEST(SettingsService, DisclosureAcceptOnceRevokeRemovesTheKey)
{
    Fixture f;
    auto settings = f.open();
    QSignalSpy changed(settings.get(), &SettingsService::changed);

    runTask(settings->revokeInternetTestDisclosure()); // not accepted: nothing happens
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QFile::exists(f.path()));

    runTask(settings->acceptInternetTestDisclosure());
    runTask(settings->acceptInternetTestDisclosure());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(settings->internetTestDisclosureAccepted());
    EXPECT_EQ(f.file().value(QStringLiteral("internet_test_disclosure_ack")).toBool(), true);
    EXPECT_TRUE(f.open()->internetTestDisclosureAccepted());

    runTask(settings->revokeInternetTestDisclosure());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(settings->internetTestDisclosureAccepted());
    EXPECT_FALSE(f.file().contains(QStringLiteral("internet_test_disclosure_ack")));
    EXPECT_FALSE(f.open()->internetTestDisclosureAccepted());
}

TEST(SettingsService, FailingWritesReachTheCallerAndChangeNothing)
{
    // As root no permission stops a write; a file where the directory must be does.
    Fixture f;
    {
        QFile blocker(f.dir.filePath(QStringLiteral("norvalin")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    auto settings = f.open();
    QSignalSpy changed(settings.get(), &SettingsService::changed);
    EXPECT_THROW(runTask(settings->setDeviceName(QStringLiteral("Attic"))), Error);
    EXPECT_THROW(runTask(settings->acceptInternetTestDisclosure()), Error);
    EXPECT_EQ(settings->deviceName(), QStringLiteral("Norvalin on linux"));
    EXPECT_FALSE(settings->internetTestDisclosureAccepted());
    EXPECT_EQ(changed.count(), 0);
    // The failed value is not left behind in the process-wide settings cache either.
    EXPECT_FALSE(f.file().contains(QStringLiteral("device_name")));

    // Revoking: accepted in memory (fake store), then the removal fails.
    auto store = std::make_unique<FakePreferences>();
    FakePreferences *fake = store.get();
    SettingsService other(std::move(store));
    runTask(other.acceptInternetTestDisclosure());
    fake->failWrites = true;
    EXPECT_THROW(runTask(other.revokeInternetTestDisclosure()), Error);
    EXPECT_TRUE(other.internetTestDisclosureAccepted());
    EXPECT_TRUE(fake->values.count(SettingsService::kDisclosureKey));
}

TEST(SettingsService, StoredValuesThatDoNotQualifyKeepTheDefaults)
{
    Fixture f;
    {
        QSettings file = f.file();
        file.setValue(QStringLiteral("device_name"), QString(200, u'z'));
        file.setValue(QStringLiteral("internet_test_disclosure_ack"), QStringLiteral("false"));
    }
    auto settings = f.open();
    EXPECT_EQ(settings->deviceName(), QStringLiteral("Norvalin on linux"));
    EXPECT_FALSE(settings->internetTestDisclosureAccepted());
}

TEST(SettingsService, UnreadableStoreFailsTheLoad)
{
    Fixture f;
    ASSERT_TRUE(QDir().mkpath(f.path())); // a directory where the file should be
    SettingsService settings(std::make_unique<IniPreferences>(f.path()));
    EXPECT_THROW(runTask(settings.load()), Error);
    EXPECT_EQ(settings.deviceName(), QStringLiteral("Norvalin on linux"));
    EXPECT_THROW(runTask(settings.setDeviceName(QStringLiteral("Porch"))), Error);
}
