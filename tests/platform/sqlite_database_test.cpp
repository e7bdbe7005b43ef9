#include "core/errors.h"
#include "platform/sqlite_database.h"
#include "support/raw_sqlite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvalin;
using norvalin::test::RawSqlite;

namespace {

void createItems(SqliteDatabase &db) { db.execute(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)")); }
void noUpgrade(SqliteDatabase &, int) { FAIL() << "no upgrade expected"; }

class SqliteDatabaseTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("t.db")); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SqliteDatabaseTest, OneConnectionPerPathWhileItLives)
{
    auto a = SqliteDatabase::open(path(), 1, createItems, noUpgrade);
    auto b = SqliteDatabase::open(m_dir.path() + QStringLiteral("/./t.db"), 1, createItems, noUpgrade);
    EXPECT_EQ(a.get(), b.get());
    a.reset();
    b.reset();
    auto c = SqliteDatabase::open(path(), 1, createItems, noUpgrade);
    EXPECT_EQ(c->userVersion(), 1);
}

TEST_F(SqliteDatabaseTest, FailedMigrationLeavesTheFileAsItWas)
{
    const auto failingCreate = [](SqliteDatabase &db) {
        createItems(db);
        db.execute(QStringLiteral("CREATE TABLE broken (x"));
    };
    try {
        SqliteDatabase::open(path(), 1, failingCreate, noUpgrade);
        FAIL() << "the broken create step passed";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith(path() + QStringLiteral(": "))) << e.message().toStdString();
    }
    {
        RawSqlite raw(path());
        EXPECT_EQ(raw.value("PRAGMA user_version"), "0");
        EXPECT_EQ(raw.value("SELECT count(*) FROM sqlite_master"), "0");
    }

    // The upgrade step sees the version it starts from, and runs in the same transaction.
    auto db = SqliteDatabase::open(path(), 1, createItems, noUpgrade);
    db->insert(QStringLiteral("items"), {{QStringLiteral("name"), QStringLiteral("kept")}});
    db.reset();
    int seen = -1;
    EXPECT_THROW(SqliteDatabase::open(path(), 3, createItems,
                                      [&](SqliteDatabase &d, int old) {
                                          seen = old;
                                          d.execute(QStringLiteral("ALTER TABLE items ADD COLUMN extra TEXT"));
                                          throw Error::generic(QStringLiteral("stop"));
                                      }),
                 Error);
    EXPECT_EQ(seen, 1);
    RawSqlite raw(path());
    EXPECT_EQ(raw.value("PRAGMA user_version"), "1");
    EXPECT_EQ(raw.columnNames("items"), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(raw.value("SELECT name FROM items"), "kept");
}

TEST_F(SqliteDatabaseTest, StatementsTakeBoundValuesOnly)
{
    auto db = SqliteDatabase::open(path(), 1, createItems, noUpgrade);
    // Several statements in one text, or a wrong number of values, are refused.
    EXPECT_THROW(db->execute(QStringLiteral("DELETE FROM items; DROP TABLE items")), Error);
    EXPECT_THROW(db->execute(QStringLiteral("DELETE FROM items WHERE id = ?")), Error);
    EXPECT_THROW(db->execute(QStringLiteral("DELETE FROM items"), {qint64(1)}), Error);

    const QString text = QStringLiteral("x'); DROP TABLE items; --");
    const qint64 id = db->insert(QStringLiteral("items"), {{QStringLiteral("name"), text}});
    db->insert(QStringLiteral("items"), {{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("new")}},
               SqliteDatabase::OnConflict::Replace);
    EXPECT_THROW(db->insert(QStringLiteral("items"), {{QStringLiteral("id"), id}}), Error) << "no replace by default";
    const QList<SqlRow> rows = db->query(QStringLiteral("SELECT id, name, ? AS echo FROM items"), {text});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text(QStringLiteral("name")), QStringLiteral("new"));
    EXPECT_EQ(rows[0].text(QStringLiteral("echo")), text);
    EXPECT_FALSE(rows[0].hasColumn(QStringLiteral("missing")));
    EXPECT_TRUE(rows[0].isNull(QStringLiteral("missing")));

    // A failing transaction body leaves nothing behind.
    EXPECT_THROW(db->transaction([&] {
        db->execute(QStringLiteral("DELETE FROM items"));
        throw Error::generic(QStringLiteral("stop"));
    }),
                 Error);
    EXPECT_EQ(db->query(QStringLiteral("SELECT id FROM items")).size(), 1);
}
