// The CSV text byte for byte, the file name, the choice of directory and the two ways
// of delivery.
#include "history/history_export.h"
#include "history/history_store.h"
#include "support/async.h"
#include "support/env_guard.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvalin;
using norvalin::test::EnvGuard;
using norvalin::test::runTask;

namespace {

const QString kHeader = QStringLiteral(
    "kind,timestamp_utc,network_type,network_id,peer_name,peer_kind,direction,my_role,download_mbps,upload_mbps,"
    "ping_ms,jitter_ms,bufferbloat_added_ms,bufferbloat_grade,same_host,network_label,link_kind,link_wifi_standard,"
    "link_band_mhz,link_rate_mbps,link_cellular_gen,link_carrier,peer_link_kind,peer_link_wifi_standard,"
    "peer_link_band_mhz,peer_link_rate_mbps,link_note\r\n");

QDateTime utc(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toLocalTime(); }

HistoryEntry lanEntry(const char *time, const QString &peer = QStringLiteral("Desk"))
{
    HistoryEntry e;
    e.direction = QStringLiteral("sent");
    e.peerName = peer;
    e.peerKind = QStringLiteral("app");
    e.myRole = QStringLiteral("client");
    e.dlMbps = 941.256;
    e.ulMbps = 1000;
    e.pingMs = 0.5;
    e.jitterMs = 0.126;
    e.networkType = QStringLiteral("wifi");
    e.createdAt = utc(time);
    return e;
}

InternetHistoryEntry internetEntry(const char *time)
{
    InternetHistoryEntry e;
    e.dlMbps = 95.5;
    e.ulMbps = 20;
    e.pingMs = 12.346;
    e.networkType = QStringLiteral("ethernet");
    e.createdAt = utc(time);
    return e;
}

} // namespace

TEST(CsvText, SafeTextAndQuoting)
{
    struct Case {
        QString in, safe, field;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Desk"), QStringLiteral("Desk"), QStringLiteral("Desk")},
        {QString(), QString(), QString()},
        {QStringLiteral("=SUM(A1)"), QStringLiteral("'=SUM(A1)"), QStringLiteral("'=SUM(A1)")},
        {QStringLiteral("  +1"), QStringLiteral("'  +1"), QStringLiteral("'  +1")},
        {QStringLiteral("-x"), QStringLiteral("'-x"), QStringLiteral("'-x")},
        {QStringLiteral("@cmd"), QStringLiteral("'@cmd"), QStringLiteral("'@cmd")},
        {QStringLiteral("\t=1"), QStringLiteral("'\t=1"), QStringLiteral("'\t=1")},
        {QStringLiteral("a=b"), QStringLiteral("a=b"), QStringLiteral("a=b")},
        {QStringLiteral("   "), QStringLiteral("   "), QStringLiteral("\"   \"")},
        {QStringLiteral("Smith, J"), QStringLiteral("Smith, J"), QStringLiteral("\"Smith, J\"")},
        {QStringLiteral("the \"big\" one"), QStringLiteral("the \"big\" one"), QStringLiteral("\"the \"\"big\"\" one\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")},
        {QStringLiteral("cr\r"), QStringLiteral("cr\r"), QStringLiteral("\"cr\r\"")},
        {QStringLiteral("Home "), QStringLiteral("Home "), QStringLiteral("\"Home \"")},
        {QStringLiteral(" Home"), QStringLiteral(" Home"), QStringLiteral("\" Home\"")},
        {QStringLiteral("-, \"x\""), QStringLiteral("'-, \"x\""), QStringLiteral("\"'-, \"\"x\"\"\"")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(csvSafeText(c.in), c.safe) << c.in.toStdString();
        EXPECT_EQ(csvField(csvSafeText(c.in)), c.field) << c.in.toStdString();
    }
}

TEST(CsvText, FullRowsByteForByte)
{
    HistoryEntry lan = lanEntry("2024-03-05T10:20:30.045Z", QStringLiteral("=HYPERLINK(\"x\")"));
    lan.networkId = QStringLiteral("192.168.1.0/24");
    lan.networkLabel = QStringLiteral("Home, upstairs ");
    lan.sameHost = true;
    lan.link.kind = LinkKind::wifi;
    lan.link.wifiStandard = QStringLiteral("802.11ax");
    lan.link.wifiBandMhz = 5180;
    lan.link.linkRateMbps = 1201;
    lan.link.note = QStringLiteral("-weak signal");
    lan.peerLink.kind = LinkKind::ethernet;
    lan.peerLink.linkRateMbps = 1000;

    InternetHistoryEntry net = internetEntry("2024-03-05T10:20:30.045Z");
    net.jitterMs = 1.004;
    net.bloatMs = 35;
    net.grade = QStringLiteral("B");
    net.link.kind = LinkKind::cellular;
    net.link.cellularGen = QStringLiteral("5G");
    net.link.carrierName = QStringLiteral("Acme");

    const QString expected =
        kHeader +
        QStringLiteral("lan,2024-03-05T10:20:30.045Z,wifi,192.168.1.0/24,\"'=HYPERLINK(\"\"x\"\")\",app,sent,client,"
                       "941.26,1000.00,0.50,0.13,,,true,\"Home, upstairs \",wifi,802.11ax,5180,1201,,,ethernet,,,1000,"
                       "'-weak signal\r\n") +
        QStringLiteral("internet,2024-03-05T10:20:30.045Z,ethernet,,,,,,95.50,20.00,12.35,1.00,35.00,B,,,cellular,,,,"
                       "5G,Acme,,,,,\r\n");
    // A LAN and an internet result of the same millisecond: the LAN row first.
    EXPECT_EQ(toCsv({lan}, {net}), expected);
}

TEST(CsvText, RowsNewestFirstAndAbsentValuesEmpty)
{
    const QList<HistoryEntry> lan = {lanEntry("2024-01-02T00:00:00.000Z", QStringLiteral("B")),
                                     lanEntry("2024-01-01T00:00:00.000Z", QStringLiteral("A")),
                                     lanEntry("2024-01-01T00:00:00.000Z", QStringLiteral("A2"))};
    const QList<InternetHistoryEntry> net = {internetEntry("2024-01-03T00:00:00.000Z"),
                                             internetEntry("2024-01-01T00:00:00.001Z")};
    const QStringList lines = toCsv(lan, net).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7); // header, five rows, and the empty text after the last CR LF
    EXPECT_TRUE(lines[6].isEmpty());
    auto start = [&](int i) { return lines[i].section(QLatin1Char(','), 0, 1) + QLatin1Char(',') +
                                     lines[i].section(QLatin1Char(','), 4, 4); };
    EXPECT_EQ(start(1), QStringLiteral("internet,2024-01-03T00:00:00.000Z,"));
    EXPECT_EQ(start(2), QStringLiteral("lan,2024-01-02T00:00:00.000Z,B"));
    EXPECT_EQ(start(3), QStringLiteral("internet,2024-01-01T00:00:00.001Z,"));
    EXPECT_EQ(start(4), QStringLiteral("lan,2024-01-01T00:00:00.000Z,A"));
    EXPECT_EQ(start(5), QStringLiteral("lan,2024-01-01T00:00:00.000Z,A2"));
    // Internet without jitter or load figures; unknown links give empty kinds.
    EXPECT_EQ(lines[1], QStringLiteral("internet,2024-01-03T00:00:00.000Z,ethernet,,,,,,95.50,20.00,12.35") +
                            QString(16, QLatin1Char(',')));
    EXPECT_EQ(lines[2].count(QLatin1Char(',')), 26);
    EXPECT_EQ(toCsv({}, {}), kHeader);
}

TEST(CsvText, FileNameIsTheMomentInUtc)
{
    EXPECT_EQ(csvFileName(utc("2025-01-07T09:05:03.999Z")), QStringLiteral("norvalin-history-20250107-090503.csv"));
    EXPECT_EQ(csvFileName(QDateTime::fromString(QStringLiteral("2025-01-07T01:05:03+02:00"), Qt::ISODate)),
              QStringLiteral("norvalin-history-20250106-230503.csv"));
}

TEST(CsvExport, DefaultDirectory)
{
    struct Case {
        const char *what;
        std::vector<std::pair<QString, QString>> env;
        bool windows;
        QStringList existing;
        std::optional<QString> expected;
    };
    const QString u = QStringLiteral("/home/u");
    const std::vector<Case> cases = {
        {"downloads", {{QStringLiteral("HOME"), u}}, false, {u, u + QStringLiteral("/Downloads")},
         u + QStringLiteral("/Downloads")},
        {"home only", {{QStringLiteral("HOME"), u}}, false, {u}, u},
        {"neither", {{QStringLiteral("HOME"), u}}, false, {}, std::nullopt},
        {"no home", {}, false, {QStringLiteral("/Downloads")}, std::nullopt},
        {"empty home", {{QStringLiteral("HOME"), QString()}}, false, {QStringLiteral("/Downloads")}, std::nullopt},
        {"windows profile", {{QStringLiteral("USERPROFILE"), QStringLiteral("C:\\Users\\u")}}, true,
         {QStringLiteral("C:\\Users\\u\\Downloads")}, QStringLiteral("C:\\Users\\u\\Downloads")},
        {"windows homepath", {{QStringLiteral("HOMEPATH"), QStringLiteral("\\Users\\u")}}, true,
         {QStringLiteral("\\Users\\u")}, QStringLiteral("\\Users\\u")},
        {"windows profile missing", {{QStringLiteral("USERPROFILE"), QStringLiteral("C:\\Users\\u")}}, true, {},
         std::nullopt},
    };
    for (const Case &c : cases) {
        QProcessEnvironment env;
        for (const auto &[k, v] : c.env) env.insert(k, v);
        const auto exists = [&](const QString &p) { return c.existing.contains(p); };
        EXPECT_EQ(defaultExportDirectory(env, c.windows, exists), c.expected) << c.what;
    }
}

TEST(CsvExport, WriteReplacesTheFileWithUtf8Text)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("out.csv");
    QFile old(dir.filePath(name));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(10000, 'z'));
    old.close();

    const QString text = QStringLiteral("a,\u00e9\u2603\r\n");
    const QString path = runTask(writeCsv(dir.path(), name, text));
    EXPECT_EQ(path, dir.filePath(name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a,\xc3\xa9\xe2\x98\x83\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{name}) << "no temporary file left behind";

    EXPECT_THROW(runTask(writeCsv(dir.filePath(QStringLiteral("missing")), name, text)), std::exception);
}

TEST(CsvExport, DeliversToDownloadsOrElseTheClipboard)
{
    QTemporaryDir home;
    const EnvGuard env("HOME", home.path().toUtf8());
    const QDateTime now = utc("2025-01-07T09:05:03.000Z");
    const QString text = QStringLiteral("kind\r\n");

    // The home directory itself while there is no Downloads folder, then Downloads.
    CsvExportResult r = runTask(deliverCsv(text, now));
    EXPECT_EQ(r.delivery, CsvDelivery::file);
    EXPECT_EQ(r.path, home.filePath(QStringLiteral("norvalin-history-20250107-090503.csv")));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Downloads")));
    r = runTask(deliverCsv(text, now));
    EXPECT_EQ(r.path, home.filePath(QStringLiteral("Downloads/norvalin-history-20250107-090503.csv")));

    // A directory that cannot take the file ends on the clipboard, like a missing home.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(QFile::setPermissions(home.filePath(QStringLiteral("Downloads")), QFile::ReadOwner | QFile::ExeOwner));
    const bool canStillWrite = QFile(home.filePath(QStringLiteral("Downloads/probe"))).open(QIODevice::WriteOnly);
    if (!canStillWrite) { // root ignores permissions
        r = runTask(deliverCsv(text, now));
        EXPECT_EQ(r.delivery, CsvDelivery::clipboard);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    }
    QFile::setPermissions(home.filePath(QStringLiteral("Downloads")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const EnvGuard noHome("HOME", QByteArray(home.filePath(QStringLiteral("gone")).toUtf8()));
    QGuiApplication::clipboard()->clear();
    r = runTask(deliverCsv(QStringLiteral("other\r\n"), now));
    EXPECT_EQ(r.delivery, CsvDelivery::clipboard);
    EXPECT_FALSE(r.path.has_value());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("other\r\n"));
}

TEST(CsvExport, HistoryExportMessages)
{
    QTemporaryDir dir;
    const EnvGuard env("HOME", dir.path().toUtf8());
    HistoryStore store(dir.filePath(QStringLiteral("norvalin_history.db")));
    const QDateTime now = utc("2025-01-07T09:05:03.000Z");
    const QString file = dir.filePath(QStringLiteral("norvalin-history-20250107-090503.csv"));

    EXPECT_EQ(runTask(exportHistory(store, now)), QStringLiteral("No results to export yet."));
    runTask(store.insertInternet(1, 2, 3, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("wifi"), std::nullopt));
    EXPECT_EQ(runTask(exportHistory(store, now)), QStringLiteral("Saved 1 result to ") + file);
    runTask(store.insert(QStringLiteral("sent"), QStringLiteral("Desk"), QStringLiteral("app"), QStringLiteral("client"),
                         QStringLiteral("wifi"), std::nullopt, 1, 2, 3, 4));
    EXPECT_EQ(runTask(exportHistory(store, now)), QStringLiteral("Saved 2 results to ") + file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("\r\n"), 3);

    {
        const EnvGuard noHome("HOME", std::nullopt);
        EXPECT_EQ(runTask(exportHistory(store, now)), QStringLiteral("Copied 2 results as CSV to the clipboard."));
        EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("kind,timestamp_utc,")));
    }

    // A store that cannot be read gives the failure message, not an exception.
    QDir(dir.path()).mkdir(QStringLiteral("blocked.db"));
    HistoryStore unreadable(dir.filePath(QStringLiteral("blocked.db")));
    EXPECT_EQ(runTask(exportHistory(unreadable, now)), QStringLiteral("Couldn't export history."));
}
