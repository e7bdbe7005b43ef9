// How each test went, kept beside its row: written with the row, read back by the row's
// id, pruned with it, in a table that an older file gains without a new version, and one
// stored test as the JSON that the command line prints and the history exports.
#include "history/history_export.h"
#include "history/history_store.h"
#include "support/async.h"
#include "support/raw_sqlite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace std::chrono_literals;
using norvalin::test::RawSqlite;
using norvalin::test::runTask;

namespace {

SpeedSeries sampleSeries(qint64 scale = 1)
{
    SpeedSeries s;
    s.download.start = 1000ms;
    s.download.measuredFrom = 1300ms;
    for (int i = 1; i <= 20; ++i) s.download.add(std::chrono::milliseconds(1000 + 100 * i), 100'000 * scale * (i % 4 + 1));
    s.upload.start = 3200ms;
    for (int i = 1; i <= 10; ++i) s.upload.add(std::chrono::milliseconds(3200 + 100 * i), 20'000 * scale);
    s.latency = {LatencySample{2'000us, LoadPhase::idle, 200ms}, LatencySample{3'000us, LoadPhase::idle, 400ms},
                 LatencySample{48'500us, LoadPhase::download, 1500ms}, LatencySample{9'000us, LoadPhase::upload, 3500ms}};
    return s;
}

void expectSameSeries(const SpeedSeries &got, const SpeedSeries &want)
{
    EXPECT_EQ(got.latency, want.latency);
    EXPECT_EQ(got.download.start, want.download.start);
    EXPECT_EQ(got.download.measuredFrom, want.download.measuredFrom);
    EXPECT_EQ(got.upload.bytes, want.upload.bytes);
    ASSERT_EQ(got.download.points.size(), want.download.points.size());
    for (qsizetype i = 0; i < got.download.points.size(); ++i) {
        EXPECT_EQ(got.download.points[i].at, want.download.points[i].at);
        EXPECT_NEAR(got.download.points[i].mbps, want.download.points[i].mbps, 0.001);
    }
}

class HistorySamplesTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("norvalin_history.db")); }

    qint64 lan(std::optional<SpeedSeries> series, const QString &peer = QStringLiteral("Desk"))
    {
        LanResultExtras extras;
        extras.series = std::move(series);
        runTask(m_store.insert(QStringLiteral("sent"), peer, QStringLiteral("app"), QStringLiteral("client"),
                               QStringLiteral("wifi"), std::nullopt, 400, 300, 2, 0.5, extras));
        return runTask(m_store.allEntries(1)).front().id;
    }
    qint64 internet(std::optional<SpeedSeries> series)
    {
        runTask(m_store.insertInternet(95, 20, 12, 1.5, 35.5, QStringLiteral("B"), QStringLiteral("wifi"), std::nullopt,
                                       std::nullopt, std::move(series)));
        return runTask(m_store.internetEntries()).front().id;
    }

    QTemporaryDir m_dir;
    HistoryStore m_store{path()};
};

} // namespace

TEST_F(HistorySamplesTest, TheSeriesIsKeptWithItsRowAndFoundByItsId)
{
    const SpeedSeries a = sampleSeries(1), b = sampleSeries(3);
    const qint64 lanWith = lan(a);
    const qint64 lanWithout = lan(std::nullopt);
    const qint64 lanEmpty = lan(SpeedSeries{}); // nothing to keep
    const qint64 internetWith = internet(b);
    EXPECT_EQ(lanWith, 1);
    EXPECT_EQ(internetWith, 1); // the tables count their ids apart, and so do their series

    const auto gotLan = runTask(m_store.series(ResultKind::lan, lanWith));
    ASSERT_TRUE(gotLan);
    expectSameSeries(*gotLan, a);
    const auto gotInternet = runTask(m_store.series(ResultKind::internet, internetWith));
    ASSERT_TRUE(gotInternet);
    expectSameSeries(*gotInternet, b);
    EXPECT_FALSE(runTask(m_store.series(ResultKind::lan, lanWithout)));
    EXPECT_FALSE(runTask(m_store.series(ResultKind::lan, lanEmpty)));
    EXPECT_FALSE(runTask(m_store.series(ResultKind::lan, 99)));

    RawSqlite db(path());
    EXPECT_EQ(db.value("SELECT count(*) FROM result_samples"), "2");
    // A row whose series is not of the stored form reads as one without.
    db.exec("UPDATE result_samples SET series = '{\"download\":1}' WHERE kind = 'lan'");
    EXPECT_FALSE(runTask(m_store.series(ResultKind::lan, lanWith)));
}

TEST_F(HistorySamplesTest, PruningARowPrunesItsSeriesOnly)
{
    {
        RawSqlite db(path());
        runTask(m_store.allEntries()); // creates the file
        db.exec("BEGIN");
        for (int i = 1; i <= 500; ++i) {
            db.exec("INSERT INTO results (direction, peer_name, peer_kind, my_role, dl_mbps, ul_mbps, ping_ms, "
                    "jitter_ms, network_type, created_at) VALUES ('sent', 'old', 'app', 'client', 1, 1, 1, 1, 'wifi', 1)");
        }
        for (const char *row : {"('lan', 1, '{}')", "('lan', 2, '{}')", "('internet', 1, '{}')"}) {
            db.exec(std::string("INSERT INTO result_samples (kind, result_id, series) VALUES ") + row);
        }
        db.exec("COMMIT");
    }
    const qint64 id = lan(sampleSeries());
    EXPECT_EQ(id, 501);

    RawSqlite db(path());
    EXPECT_EQ(db.value("SELECT min(id) FROM results"), "2");
    EXPECT_EQ(db.value("SELECT group_concat(kind || result_id, ' ') FROM (SELECT * FROM result_samples "
                       "ORDER BY kind, result_id)"),
              "internet1 lan2 lan501");
}

TEST_F(HistorySamplesTest, AnOlderFileGainsTheTableAndKeepsItsVersion)
{
    runTask(m_store.allEntries());
    m_store.close();
    {
        RawSqlite db(path());
        db.exec("DROP TABLE result_samples");
    }
    const qint64 id = lan(sampleSeries());
    EXPECT_TRUE(runTask(m_store.series(ResultKind::lan, id)));
    m_store.close();
    RawSqlite db(path());
    EXPECT_EQ(db.value("PRAGMA user_version"), "6");
    EXPECT_EQ(db.columnNames("result_samples"), (std::vector<std::string>{"kind", "result_id", "series"}));
}

TEST_F(HistorySamplesTest, OneStoredTestAsJson)
{
    const qint64 with = lan(sampleSeries());
    const qint64 without = internet(std::nullopt);

    const auto doc = runTask(storedTestJson(m_store, StoredTestId{ResultKind::lan, with}));
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["kind"], "lan");
    EXPECT_EQ((*doc)["result"]["id"], with);
    EXPECT_EQ((*doc)["result"]["peer_name"], "Desk");
    EXPECT_EQ((*doc)["latency_under_load"]["idle_ms"], 2.5);
    EXPECT_EQ((*doc)["latency_under_load"]["download_ms"], 48.5);
    EXPECT_EQ((*doc)["bloat_ms"], 46.0);
    EXPECT_EQ((*doc)["grade"], "B");
    EXPECT_EQ((*doc)["samples"]["latency"].size(), 4u);
    EXPECT_EQ((*doc)["samples"]["download"]["points"].size(), 20u);

    const auto bare = runTask(storedTestJson(m_store, StoredTestId{ResultKind::internet, without}));
    ASSERT_TRUE(bare);
    EXPECT_EQ((*bare)["samples"], nullptr);
    EXPECT_EQ((*bare)["grade"], nullptr); // no probes kept: the row's own grade is in "result"
    EXPECT_EQ((*bare)["result"]["grade"], "B");
    EXPECT_FALSE(runTask(storedTestJson(m_store, StoredTestId{ResultKind::lan, 77})));

    EXPECT_EQ(testJsonFileName(StoredTestId{ResultKind::internet, 12}, QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC)),
              QStringLiteral("norvalin-test-internet-12-20231114-221320.json"));
}

TEST(StoredTestId, Forms)
{
    const std::pair<const char *, std::optional<std::pair<ResultKind, qint64>>> cases[] = {
        {"12", std::pair{ResultKind::lan, 12}},
        {"lan:3", std::pair{ResultKind::lan, 3}},
        {"internet:40", std::pair{ResultKind::internet, 40}},
        {"0", std::nullopt},
        {"-4", std::nullopt},
        {"+4", std::nullopt},
        {"wifi:4", std::nullopt},
        {"lan:", std::nullopt},
        {"lan:x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, want] : cases) {
        const auto got = parseStoredTestId(QString::fromLatin1(text));
        ASSERT_EQ(got.has_value(), want.has_value()) << text;
        if (got) {
            EXPECT_EQ(got->kind, want->first) << text;
            EXPECT_EQ(got->id, want->second) << text;
        }
    }
}
