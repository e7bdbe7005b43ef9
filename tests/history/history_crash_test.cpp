// A writer killed at random moments: the file must stay sound and keep every row whose
// insert had returned. The writer is this test executable itself, re-run with
// NORVALIN_TEST_INSERT_LOOP naming the database; it prints "lan N" / "net N" after each
// returned insert of a row whose download figure is N.
#include "history/history_store.h"
#include "support/async.h"
#include "support/raw_sqlite.h"

#include <QCoreApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace norvalin;
using norvalin::test::RawSqlite;
using norvalin::test::runTask;

namespace {

const char *const kLoopVariable = "NORVALIN_TEST_INSERT_LOOP";
const char *const kStartVariable = "NORVALIN_TEST_INSERT_START";

void reportLine(const char *kind, long n)
{
    std::printf("%s %ld\n", kind, n);
    std::fflush(stdout);
}

// The child's side: inserts until it is killed (or a safety limit passes).
void insertLoop()
{
    HistoryStore store(qEnvironmentVariable(kLoopVariable));
    long n = qEnvironmentVariable(kStartVariable).toLong();
    QElapsedTimer clock;
    clock.start();
    LinkInfo link;
    link.kind = LinkKind::wifi;
    link.note = QStringLiteral("a note long enough to spread rows over more pages of the file");
    while (clock.elapsed() < 20000) {
        runTask(store.insert(QStringLiteral("sent"), QStringLiteral("peer"), QStringLiteral("app"),
                             QStringLiteral("client"), QStringLiteral("wifi"), QStringLiteral("10.0.0.0/24"),
                             double(n), 1, 1, 1, {.link = link}));
        reportLine("lan", n);
        if (n % 3 == 0) {
            runTask(store.insertInternet(double(n), 1, 1, std::nullopt, 2.0, QStringLiteral("A"),
                                         QStringLiteral("wifi"), std::nullopt, link));
            reportLine("net", n);
        }
        ++n;
    }
}

std::set<long> storedFigures(RawSqlite &db, const char *table)
{
    std::set<long> figures;
    for (const auto &row : db.rows(std::string("SELECT CAST(dl_mbps AS INTEGER) FROM ") + table)) {
        figures.insert(std::stol(row[0].value_or("0")));
    }
    return figures;
}

} // namespace

TEST(HistoryCrash, KilledWriterLeavesASoundFileWithEveryReturnedRow)
{
    if (qEnvironmentVariableIsSet(kLoopVariable)) {
        insertLoop();
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("norvalin_history.db"));
    std::random_device seedSource;
    const unsigned seed = seedSource();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    long next = 1;
    long totalReported = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kLoopVariable), path);
        env.insert(QString::fromLatin1(kStartVariable), QString::number(next));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=HistoryCrash.KilledWriterLeavesASoundFileWithEveryReturnedRow")});
        ASSERT_TRUE(child.waitForStarted(10000));

        // Odd rounds kill soon after the first insert returned; even ones at any moment
        // from the start, which can fall into creating the file.
        QByteArray output;
        if (round % 2 == 1) {
            while (!output.contains('\n') && child.state() == QProcess::Running) {
                child.waitForReadyRead(100);
                output += child.readAllStandardOutput();
            }
        }
        const int delayMs = std::uniform_int_distribution<int>(0, round % 2 == 1 ? 250 : 900)(random);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < delayMs && child.state() == QProcess::Running) {
            child.waitForReadyRead(int(std::max<qint64>(1, delayMs - waited.elapsed())));
            output += child.readAllStandardOutput();
        }
        ASSERT_EQ(child.state(), QProcess::Running) << "the writer stopped by itself";
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        output += child.readAllStandardOutput();

        std::set<long> reportedLan, reportedNet;
        long highest = next - 1;
        QList<QByteArray> lines = output.split('\n');
        lines.removeLast(); // empty, or a line the kill cut short: that one does not count
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2 || (parts[0] != "lan" && parts[0] != "net")) {
                continue; // the test runner's own lines
            }
            const long n = parts[1].toLong();
            (parts[0] == "lan" ? reportedLan : reportedNet).insert(n);
            highest = std::max(highest, n);
        }
        totalReported += long(reportedLan.size() + reportedNet.size());

        RawSqlite db(path);
        ASSERT_EQ(db.value("PRAGMA integrity_check"), "ok");
        const std::string version = db.value("PRAGMA user_version");
        ASSERT_TRUE(version == "6" || (version == "0" && reportedLan.empty())) << version;
        for (const char *table : {"results", "internet_results"}) {
            const auto &reported = std::string(table) == "results" ? reportedLan : reportedNet;
            const std::set<long> stored = version == "6" ? storedFigures(db, table) : std::set<long>();
            const long newest = stored.empty() ? 0 : *stored.rbegin();
            EXPECT_LE(stored.size(), 500u) << "an insert and its prune belong together";
            for (long n : reported) {
                // Rows that 500 newer ones have pushed out are the only ones allowed to go.
                const bool prunable = long(std::count_if(stored.begin(), stored.end(), [n](long s) { return s > n; })) >= 500;
                EXPECT_TRUE(stored.count(n) || prunable) << table << " row " << n << " was reported but is missing";
            }
            EXPECT_LE(newest, highest + 1) << "a row appeared that was never written";
            highest = std::max(highest, newest);
        }
        next = highest + 1;

        if (round == 0) {
            // From here on each table is all but full, so that every insert also prunes
            // and the kills land in that work too. The filler rows have negative figures.
            runTask(HistoryStore(path).allEntries(1));
            db.exec("BEGIN");
            for (const char *table : {"results", "internet_results"}) {
                const int present = std::stoi(db.value(std::string("SELECT count(*) FROM ") + table));
                for (int i = present - 495; i < 0; ++i) {
                    const std::string n = std::to_string(i);
                    db.exec(std::string(table) == "results"
                                ? "INSERT INTO results (direction, peer_name, peer_kind, my_role, dl_mbps, ul_mbps, "
                                  "ping_ms, jitter_ms, network_type, created_at) VALUES ('sent', 'filler', 'app', "
                                  "'client', " + n + ", 1, 1, 1, 'wifi', 1)"
                                : "INSERT INTO internet_results (dl_mbps, ul_mbps, ping_ms, jitter_ms, network_type, "
                                  "created_at) VALUES (" + n + ", 1, 1, 1, 'wifi', 1)");
                }
            }
            db.exec("COMMIT");
        }
    }
    EXPECT_GT(totalReported, 0) << "no insert ever returned before a kill";
}
