// Storage that fails under a running program: the history's disk full or its database
// read-only while both sides of a LAN test write their result, and a settings file that
// cannot be read. The program must say so and go on, and keep what was stored before.
#include "fault_lab.h"
#include "history/history_store.h"
#include "support/fake_speed_service.h"

#include <QFile>
#include <QFileInfo>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

int sh(const QString &command)
{
    return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command});
}

// Three rows whose download figures tell them apart.
const std::set<double> kSeeded{11.0, 22.0, 33.0};

void seedHistory(const Device &device)
{
    QDir().mkpath(device.historyDir());
    HistoryStore store(device.database());
    for (double figure : kSeeded) {
        runTask(store.insert(QStringLiteral("sent"), QStringLiteral("Earlier peer"), QStringLiteral("app"),
                             QStringLiteral("client"), QStringLiteral("ethernet"), QStringLiteral("10.0.0.0/24"),
                             figure, 1, 1, 1, {}));
    }
    store.close();
}

std::set<double> storedFigures(const Device &device)
{
    RawSqlite db(device.database());
    std::set<double> figures;
    for (const auto &row : db.rows("SELECT dl_mbps FROM results")) figures.insert(std::stod(row.at(0).value_or("0")));
    return figures;
}

enum class Seal { diskFull, readOnly };

// Makes a device's history unwritable, and writable again at the end (also on failure).
class SealedHistory {
public:
    SealedHistory(const Device &device, Seal seal)
        : m_device(device), m_seal(seal)
    {
        QDir().mkpath(device.dataDir());
        const QString data = device.dataDir();
        if (seal == Seal::diskFull) {
            m_mounted = data;
            if (sh(QStringLiteral("mount -t tmpfs -o size=1m nvflt-full '%1'").arg(data)) != 0) return;
            seedHistory(device);
            QFile filler(data + QStringLiteral("/filler"));
            if (!filler.open(QIODevice::WriteOnly)) return;
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            m_ready = true;
            return;
        }
        seedHistory(device);
        const QString dir = device.historyDir();
        if (::geteuid() == 0) {
            // Root writes through file modes, so the folder becomes a read-only mount.
            m_mounted = dir;
            m_ready = sh(QStringLiteral("mount --bind '%1' '%1' && mount -o remount,bind,ro '%1'").arg(dir)) == 0;
        } else {
            m_ready = ::chmod(device.database().toLocal8Bit().constData(), 0444) == 0
                && ::chmod(dir.toLocal8Bit().constData(), 0555) == 0;
        }
    }
    ~SealedHistory()
    {
        unseal();
        unmount();
    }
    SealedHistory(const SealedHistory &) = delete;
    SealedHistory &operator=(const SealedHistory &) = delete;
    bool ready() const { return m_ready; }

    // Writable again; a full disk keeps its files but loses its filler.
    void unseal()
    {
        if (m_seal == Seal::diskFull) {
            QFile::remove(m_device.dataDir() + QStringLiteral("/filler"));
            return; // the tmpfs stays mounted until the end, it holds the database
        }
        if (!m_mounted.isEmpty()) {
            sh(QStringLiteral("umount '%1' || umount -l '%1'").arg(m_mounted));
            m_mounted.clear();
        } else {
            ::chmod(m_device.historyDir().toLocal8Bit().constData(), 0755);
            ::chmod(m_device.database().toLocal8Bit().constData(), 0644);
        }
    }
    void unmount()
    {
        if (m_seal == Seal::diskFull && !m_mounted.isEmpty()) {
            sh(QStringLiteral("umount '%1' || umount -l '%1'").arg(m_mounted));
            m_mounted.clear();
        }
    }
private:
    const Device &m_device;
    Seal m_seal;
    QString m_mounted;
    bool m_ready = false;
};

class HistoryFault : public ::testing::TestWithParam<Seal> {};

} // namespace

TEST_P(HistoryFault, BothSidesSayTheResultWasNotStoredAndKeepEveryEarlierRow)
{
    if (::geteuid() != 0 && GetParam() == Seal::diskFull) GTEST_SKIP() << "mounting a small tmpfs needs root";
    Device serverSide;
    serverSide.firstPort = serveTestPorts();
    Device tester;
    SealedHistory serverSeal(serverSide, GetParam());
    SealedHistory testerSeal(tester, GetParam());
    ASSERT_TRUE(serverSeal.ready() && testerSeal.ready());

    {
        Server server(serverSide);
        ASSERT_NE(server.port, 0) << server.process.readAllStandardError().toStdString();
        const Finished test = tester.run({QStringLiteral("test"), QStringLiteral("127.0.0.1:%1").arg(server.port),
                                          QStringLiteral("--json")});
        // The measurement is shown; its storing failed, the user is told and the command fails.
        EXPECT_EQ(test.exitCode, 1) << test.err.toStdString();
        EXPECT_GT(test.json().value("download_mbps", 0.0), 0.0) << test.out.toStdString();
        EXPECT_TRUE(test.err.contains("could not be stored in the history")) << test.err.toStdString();

        const auto result = server.next("result", 10s);
        EXPECT_FALSE(result.is_null()) << "the server did not take the posted result";
        pause(500ms); // its history write runs after the event
        ASSERT_TRUE(server.running());
        // The store still reads while it cannot be written.
        const Finished history = serverSide.run({QStringLiteral("history"), QStringLiteral("--json")}, 30s);
        EXPECT_EQ(history.exitCode, 0);
        server.process.terminate();
        const Finished ended = finish(server.process, 10s);
        EXPECT_EQ(ended.exitCode, 0);
        EXPECT_TRUE(ended.err.contains("history write failed")) << ended.err.toStdString();
    }

    {
        // The internet test's result likewise.
        FakeSpeedService service;
        ASSERT_TRUE(service.ok()) << service.errorText().toStdString();
        const Finished internet = tester.run({QStringLiteral("internet"), QStringLiteral("--agree"), QStringLiteral("--json"),
                                              QStringLiteral("--service"), service.baseUrl(), QStringLiteral("--ca-file"),
                                              testTlsFiles().ca});
        EXPECT_EQ(internet.exitCode, 1) << internet.err.toStdString();
        EXPECT_GT(internet.json().value("download_mbps", 0.0), 0.0) << internet.out.toStdString();
        EXPECT_TRUE(internet.err.contains("norvalin internet: the result could not be stored in the history"))
            << internet.err.toStdString();
        EXPECT_EQ(tester.rowCount("internet_results"), 0);
    }

    for (Device *device : {&serverSide, &tester}) {
        EXPECT_EQ(device->integrity(), "ok");
        EXPECT_EQ(storedFigures(*device), kSeeded);
    }
    // Once writable again, the store takes rows as before.
    serverSeal.unseal();
    testerSeal.unseal();
    seedHistory(tester);
    EXPECT_EQ(tester.rowCount(), 6);
    EXPECT_EQ(tester.integrity(), "ok");
}

INSTANTIATE_TEST_SUITE_P(Seals, HistoryFault, ::testing::Values(Seal::diskFull, Seal::readOnly),
                         [](const auto &info) { return info.param == Seal::diskFull ? "DiskFull" : "ReadOnly"; });

namespace {

struct SettingsCase {
    const char *name;
    QByteArray content; // empty: a folder stands where the file should be
    bool readable;      // what can be read of it is taken and kept
};

class CorruptSettings : public ::testing::TestWithParam<SettingsCase> {};

QByteArray garbage()
{
    std::mt19937 random(7);
    QByteArray bytes(700, '\0');
    for (char &byte : bytes) byte = char(random() & 0xff);
    return bytes;
}

// The file (or folder) is still there as it was.
bool untouched(const QString &path, const QByteArray &content)
{
    if (content.isEmpty()) return QFileInfo(path).isDir();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == content;
}

} // namespace

TEST_P(CorruptSettings, StartsWithWhatItCanReadAndNeverWritesOverTheRest)
{
    const SettingsCase c = GetParam();
    Device device;
    const QString path = device.settingsFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (c.content.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(path));
    } else {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
    }

    const Finished info = device.run({QStringLiteral("info"), QStringLiteral("--json")}, 30s);
    const Finished rename = device.run({QStringLiteral("settings"), QStringLiteral("name"), QStringLiteral("Renamed")}, 30s);
    if (c.readable) {
        EXPECT_EQ(info.exitCode, 0);
        EXPECT_EQ(info.json().value("device_name", ""), "Kept name");
        EXPECT_EQ(rename.exitCode, 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        EXPECT_TRUE(written.contains("device_name=Renamed") && written.contains("internet_test_disclosure_ack"))
            << written.toStdString();
        return;
    }
    // Said in a sentence that names the file, and the file is left for the user to look at.
    for (const Finished *done : {&info, &rename}) {
        EXPECT_EQ(done->exitCode, 1);
        EXPECT_TRUE(done->err.contains("could not read the settings at " + path.toUtf8())) << done->err.toStdString();
    }
    EXPECT_TRUE(untouched(path, c.content)) << "the unreadable settings were written over";

    // The server role still starts, with the default name, and says why.
    device.firstPort = serveTestPorts();
    Server server(device);
    EXPECT_NE(server.port, 0);
    server.process.terminate();
    const Finished served = finish(server.process, 10s);
    EXPECT_TRUE(served.err.contains("settings could not be read")) << served.err.toStdString();
    EXPECT_TRUE(untouched(path, c.content));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CorruptSettings,
    ::testing::Values(SettingsCase{"Garbage", garbage(), false},
                      SettingsCase{"Truncated", QByteArray("[General]\ndevice_name=Kept name\ninternet_test_disclosure_ack=tr"), true},
                      SettingsCase{"Folder", QByteArray(), false}),
    [](const auto &info) { return std::string(info.param.name); });
