// `norvalin internet` and `norvalin settings internet-test`, run as the real binary against
// the private speed service: nothing is sent before the agreement, then a whole run gives
// the figures and stores the row that `norvalin history` shows.
#include "support/async.h"
#include "support/fake_speed_service.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
    nlohmann::json json() const { return nlohmann::json::parse(out.toStdString()); }
};

class InternetCommandTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FakeSpeedService service;

    // Runs the binary while this test's event loop keeps serving.
    CliRun norvalin(const QStringList &args, std::chrono::milliseconds limit = 90s)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(NORVALIN_BINARY), args);
        CliRun r;
        if (!waitUntil([&] { return p.state() == QProcess::NotRunning; }, limit)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QStringList serviceArgs() const
    {
        return {QStringLiteral("--service"), service.baseUrl(), QStringLiteral("--ca-file"), testTlsFiles().ca};
    }
};

TEST_F(InternetCommandTest, NothingIsSentBeforeTheAgreementThenARunIsStored)
{
    ASSERT_TRUE(service.ok()) << service.errorText().toStdString();
    const CliRun refused = norvalin(QStringList{QStringLiteral("internet"), QStringLiteral("--json")} + serviceArgs());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.json()["error"], "This test was not run, and no data was sent. The internet test contacts "
                                       "Cloudflare, so Norvalin needs your agreement first — open Internet Speed "
                                       "from the home screen to read the notice and decide.");
    EXPECT_EQ(service.connections(), 0);

    const CliRun ran = norvalin(QStringList{QStringLiteral("internet"), QStringLiteral("--agree"), QStringLiteral("--json")} +
                             serviceArgs());
    ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString() << ran.out.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("This test leaves your network"))); // the notice, beside the JSON
    EXPECT_TRUE(ran.err.contains(QStringLiteral("speed-test service at 127.0.0.1.")));
    const nlohmann::json j = ran.json();
    EXPECT_GT(j["download_mbps"].get<double>(), 0);
    EXPECT_GT(j["upload_mbps"].get<double>(), 0);
    EXPECT_GT(j["ping_ms"].get<double>(), 0);
    EXPECT_TRUE(j["grade"].is_string());
    EXPECT_GT(j["responsiveness_rpm"].get<int>(), 0);
    EXPECT_EQ(j["location"], "TST");
    EXPECT_TRUE(j["latency_under_load"]["download_ms"].is_number());
    EXPECT_TRUE(j["bottleneck"]["sentence"].is_string());
    // Only this device is judged against the service; its note follows its flag.
    ASSERT_TRUE(j["processor_limited"]["this_device"].is_boolean()) << j.dump();
    EXPECT_EQ(j["processor_limited"].size(), 1u);
    EXPECT_EQ(j["processor_note"].is_string(), j["processor_limited"]["this_device"].get<bool>());
    EXPECT_GT(service.requests(FakeSpeedService::Path::Up), 0);

    const CliRun history = norvalin({QStringLiteral("history"), QStringLiteral("--json")});
    ASSERT_EQ(history.exitCode, 0) << history.err.toStdString();
    const nlohmann::json rows = history.json()["internet"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0]["dl_mbps"].get<double>(), j["download_mbps"].get<double>());
    EXPECT_EQ(rows[0]["grade"], j["grade"]);

    // Withdrawn: asked again, and again nothing is sent.
    const int connections = service.connections();
    EXPECT_EQ(norvalin({QStringLiteral("settings"), QStringLiteral("internet-test"), QStringLiteral("revoke")}).exitCode, 0);
    const CliRun show = norvalin({QStringLiteral("settings"), QStringLiteral("internet-test"), QStringLiteral("show")});
    EXPECT_TRUE(show.out.contains(QStringLiteral("Agreement: not given")));
    EXPECT_EQ(norvalin(QStringList{QStringLiteral("internet")} + serviceArgs()).exitCode, 1);
    EXPECT_EQ(service.connections(), connections);
}

TEST_F(InternetCommandTest, TheServiceIsCheckedBeforeUse)
{
    const struct { QStringList args; int exitCode; const char *says; } cases[] = {
        {{QStringLiteral("internet"), QStringLiteral("--service"), QStringLiteral("http://127.0.0.1:1")}, 2,
         "is not an https:// address"},
        {{QStringLiteral("internet"), QStringLiteral("--service"), QStringLiteral("https://127.0.0.1/x")}, 2,
         "must be only https://, a host and an optional port"},
        {{QStringLiteral("internet"), QStringLiteral("--ca-file"), QStringLiteral("/nonexistent.pem")}, 2,
         "cannot be read"},
        {{QStringLiteral("settings"), QStringLiteral("internet-test"), QStringLiteral("service"),
          QStringLiteral("ftp://x")}, 1, "is not an https:// address"},
    };
    for (const auto &c : cases) {
        const CliRun r = norvalin(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.says))) << r.err.toStdString();
    }
    // A stored private service is used when none is given; an untrusted one is refused
    // with a sentence that says what to do.
    EXPECT_EQ(norvalin({QStringLiteral("settings"), QStringLiteral("internet-test"), QStringLiteral("service"),
                        service.baseUrl()}).exitCode, 0);
    const CliRun untrusted = norvalin({QStringLiteral("internet"), QStringLiteral("--agree")});
    EXPECT_EQ(untrusted.exitCode, 1);
    EXPECT_TRUE(untrusted.err.contains(QStringLiteral("name its certificate authority with --ca-file")))
        << untrusted.err.toStdString();
    EXPECT_EQ(service.requestLog().size(), 0u);
    EXPECT_GT(service.connections(), 0);
}

TEST_F(InternetCommandTest, AnAgreementThatCannotBeRecordedStopsBothInternetCommands)
{
    ASSERT_TRUE(service.ok()) << service.errorText().toStdString();
    // A folder where the settings file goes: the settings cannot be written.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config/norvalin/norvalin.conf"))));
    const struct { QStringList args; const char *command; } cases[] = {
        {{QStringLiteral("internet")}, "internet"},
        {{QStringLiteral("monitor"), QStringLiteral("--internet"), QStringLiteral("--interval"), QStringLiteral("1")}, "monitor"},
    };
    for (const auto &c : cases) {
        const CliRun r = norvalin(c.args + QStringList{QStringLiteral("--agree"), QStringLiteral("--json")} + serviceArgs());
        EXPECT_EQ(r.exitCode, 1) << c.command;
        EXPECT_TRUE(r.err.contains(QStringLiteral("This test leaves your network"))) << r.err.toStdString();
        const QString failure = QStringLiteral("norvalin %1: the agreement could not be recorded: ").arg(QString::fromLatin1(c.command));
        EXPECT_TRUE(r.err.contains(failure + QStringLiteral("Exception: could not read the settings at "))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(service.connections(), 0);
}

} // namespace
