// `norvalin history` and `norvalin export`, run as the real binary against databases
// in a temporary XDG data directory.
#include "support/raw_sqlite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using norvalin::test::RawSqlite;

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class HistoryCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(dataDir()));
        ASSERT_TRUE(QDir().mkpath(home()));
    }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data/norvalin")); }
    QString dbPath() const { return dataDir() + QStringLiteral("/norvalin_history.db"); }

    CliRun norvalin(const QStringList &args, const std::optional<QString> &homeDir = std::nullopt)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("HOME"), homeDir.value_or(home()));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(NORVALIN_BINARY), args);
        CliRun r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    void addRows()
    {
        RawSqlite db(dbPath());
        db.exec("INSERT INTO results (direction, peer_name, peer_kind, my_role, dl_mbps, ul_mbps, ping_ms, jitter_ms, "
                "network_type, created_at, link_kind, link_rate_mbps) VALUES "
                "('sent', 'Desk', 'app', 'client', 941.5, 938, 0.5, 0.25, 'ethernet', 1700000000123, 'ethernet', 1000)");
        db.exec("INSERT INTO internet_results (dl_mbps, ul_mbps, ping_ms, jitter_ms, jitter_ms_known, bloat_ms, grade, "
                "network_type, network_id, created_at) VALUES "
                "(95.5, 20, 12, 0, 0, 35.5, 'B', 'wifi', '10.0.0.0/24', 1700000000456)");
        db.exec("INSERT INTO network_labels VALUES ('10.0.0.0/24', 'Home')");
    }

    QTemporaryDir m_dir;
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(HistoryCliTest, VersionOneFileFromTheSqliteToolIsUpgradedOnFirstUse)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty()) {
        GTEST_SKIP() << "the sqlite3 command-line tool is not installed";
    }
    QProcess tool;
    tool.start(sqlite, {dbPath()});
    tool.write("CREATE TABLE results (id INTEGER PRIMARY KEY AUTOINCREMENT, "
               "direction TEXT NOT NULL CHECK (direction IN ('sent', 'received')), peer_name TEXT NOT NULL, "
               "peer_kind TEXT NOT NULL CHECK (peer_kind IN ('app', 'browser')), "
               "my_role TEXT NOT NULL CHECK (my_role IN ('client', 'server')), dl_mbps REAL NOT NULL, "
               "ul_mbps REAL NOT NULL, ping_ms REAL NOT NULL, jitter_ms REAL NOT NULL, network_type TEXT NOT NULL, "
               "created_at INTEGER NOT NULL);\n"
               "INSERT INTO results (direction, peer_name, peer_kind, my_role, dl_mbps, ul_mbps, ping_ms, jitter_ms, "
               "network_type, created_at) VALUES ('received', 'Old Phone', 'browser', 'server', 300, 250.5, 4, 1, "
               "'wifi', 1600000000000);\n"
               "PRAGMA user_version = 1;\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    const CliRun r = norvalin({QStringLiteral("history"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto json = nlohmann::ordered_json::parse(r.out.toStdString());
    EXPECT_EQ(json.dump(),
              R"({"peers":[{"peer_name":"Old Phone","test_count":1,"best_dl_mbps":300.0,"best_ul_mbps":250.5,)"
              R"("recent_dl_mbps":[300.0],"latest":{"id":1,"direction":"received","peer_name":"Old Phone",)"
              R"("peer_kind":"browser","my_role":"server","dl_mbps":300.0,"ul_mbps":250.5,"ping_ms":4.0,)"
              R"("jitter_ms":1.0,"network_type":"wifi","network_id":null,"same_host":false,)"
              R"("created_at":"2020-09-13T12:26:40.000Z","link":{"kind":"unknown"},"peer_link":{"kind":"unknown"},)"
              R"("network_label":null}}],"internet":[]})");

    RawSqlite db(dbPath());
    EXPECT_EQ(db.value("PRAGMA user_version"), "6");
    EXPECT_EQ(db.columnNames("results").size(), 24u);
    EXPECT_EQ(db.columnNames("internet_results").size(), 18u);
    EXPECT_EQ(db.value("SELECT peer_name || ' ' || same_host FROM results"), "Old Phone 0");
}

TEST_F(HistoryCliTest, HistoryListsPeersThenInternetResults)
{
    EXPECT_EQ(norvalin({QStringLiteral("history")}).out,
              QStringLiteral("No LAN results yet.\nNo internet results yet.\n"));
    addRows();
    const CliRun r = norvalin({QStringLiteral("history")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("LAN peers:"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  Desk: 1 test; latest 941.5 / 938.0 Mbps, ping 0.5 ms")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("; best 941.5 / 938.0 Mbps")));
    EXPECT_EQ(lines[2], QStringLiteral("Internet results:"));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(": 95.5 / 20.0 Mbps, ping 12.0 ms, +35.5 ms under load, grade B on Home")))
        << lines[3].toStdString();

    const auto json = nlohmann::ordered_json::parse(norvalin({QStringLiteral("history"), QStringLiteral("--json")}).out.toStdString());
    EXPECT_EQ(json["internet"][0].dump(),
              R"({"id":1,"dl_mbps":95.5,"ul_mbps":20.0,"ping_ms":12.0,"jitter_ms":null,"bloat_ms":35.5,"grade":"B",)"
              R"("network_type":"wifi","network_id":"10.0.0.0/24","created_at":"2023-11-14T22:13:20.456Z",)"
              R"("link":{"kind":"unknown"},"network_label":"Home"})");
    EXPECT_EQ(json["peers"][0]["latest"]["link"].dump(), R"({"kind":"ethernet","link_rate_mbps":1000})");

    EXPECT_EQ(norvalin({QStringLiteral("history"), QStringLiteral("--csv")}).exitCode, 2);
}

TEST_F(HistoryCliTest, NewerVersionIsLeftByteForByteAndReported)
{
    {
        RawSqlite db(dbPath());
        db.exec("CREATE TABLE results (id INTEGER PRIMARY KEY, future TEXT); INSERT INTO results VALUES (1, 'x');"
                "PRAGMA user_version = 7");
    }
    const QByteArray before = fileBytes(dbPath());
    for (const QStringList &args : {QStringList{QStringLiteral("history")}, QStringList{QStringLiteral("export")}}) {
        const CliRun r = norvalin(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("version 7"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(dbPath())) << r.err.toStdString();
    }
    EXPECT_EQ(fileBytes(dbPath()), before);
    EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files), QStringList{QStringLiteral("norvalin_history.db")});
}

TEST_F(HistoryCliTest, ExportWritesTheFileAndPrintsItsPath)
{
    CliRun r = norvalin({QStringLiteral("export")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("No results to export yet.\n"));
    EXPECT_TRUE(QDir(home()).entryList(QDir::Files).isEmpty());

    addRows();
    const QString out = m_dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    r = norvalin({QStringLiteral("export"), QStringLiteral("--out"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString path = r.out.trimmed();
    EXPECT_TRUE(path.startsWith(out + QStringLiteral("/norvalin-history-"))) << path.toStdString();
    const QByteArray csv = fileBytes(path);
    EXPECT_TRUE(csv.startsWith("kind,timestamp_utc,network_type,")) << csv.toStdString();
    EXPECT_EQ(csv.count("\r\n"), 3);
    EXPECT_TRUE(csv.contains("\r\ninternet,2023-11-14T22:13:20.456Z,wifi,10.0.0.0/24,"));

    // The default place: Downloads, else the home directory, else a failure (no clipboard here).
    ASSERT_TRUE(QDir(home()).mkdir(QStringLiteral("Downloads")));
    r = norvalin({QStringLiteral("export")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(home() + QStringLiteral("/Downloads/norvalin-history-"))) << r.out.toStdString();
    r = norvalin({QStringLiteral("export")}, m_dir.filePath(QStringLiteral("nowhere")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--out"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    EXPECT_EQ(norvalin({QStringLiteral("export"), QStringLiteral("--out"), m_dir.filePath(QStringLiteral("missing"))}).exitCode, 1);
    EXPECT_EQ(norvalin({QStringLiteral("export"), QStringLiteral("--out")}).exitCode, 2);
    EXPECT_EQ(norvalin({QStringLiteral("export"), QStringLiteral("extra")}).exitCode, 2);
}

TEST_F(HistoryCliTest, NetworkNameReachesHistoryAndExport)
{
    norvalin({QStringLiteral("history")}); // creates the database
    addRows(); // the internet result was taken on 10.0.0.0/24, named "Home"
    const QString id = QStringLiteral("10.0.0.0/24");
    const QString settings = QStringLiteral("settings"), verb = QStringLiteral("network-name");
    CliRun r = norvalin({settings, verb, id, QStringLiteral("  Living Room  ")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Network 10.0.0.0/24: Living Room\n"));
    EXPECT_TRUE(norvalin({QStringLiteral("history")}).out.contains(QStringLiteral("grade B on Living Room\n")));
    const QString out = m_dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    r = norvalin({QStringLiteral("export"), QStringLiteral("--out"), out});
    EXPECT_TRUE(fileBytes(r.out.trimmed()).contains(",Living Room,")) << r.out.toStdString();

    r = norvalin({settings, verb, QStringLiteral("--clear"), id});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(norvalin({QStringLiteral("history")}).out.contains(QStringLiteral(" on ")));

    // A name that does not qualify changes nothing; wrong forms are usage errors.
    r = norvalin({settings, verb, id, QStringLiteral("   ")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("1 to 64 characters"))) << r.err.toStdString();
    const QStringList wrong[] = {
        {settings, verb},
        {settings, verb, id, QStringLiteral("a"), QStringLiteral("b")},
        {settings, verb, QStringLiteral("--clear"), id, QStringLiteral("extra")},
        {settings, verb, QStringLiteral("--force"), QStringLiteral("x")},
    };
    for (const QStringList &args : wrong) {
        EXPECT_EQ(norvalin(args).exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
    }
}
