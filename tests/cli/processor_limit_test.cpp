// `norvalin test` over loopback with one end held to a fifth of a core in a cgroup of its
// own: the result says which device's processor set the figures. Needs root and a cpu
// controller (cgroup v1's cpu hierarchy or v2's cpu.max).
#include "support/async.h"
#include "support/serve_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

using namespace norvalin::test;
using namespace std::chrono_literals;

namespace {

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A cgroup of this test whose processes share 20 ms of processor time in every 100 ms. Its
// end moves whatever is still in it back to the parent and removes it.
class HeldCgroup {
public:
    static std::unique_ptr<HeldCgroup> make(QString &reason)
    {
        if (::geteuid() != 0) {
            reason = QStringLiteral("needs root to make a cgroup");
            return nullptr;
        }
        const QString name = QStringLiteral("norvalin-test-%1").arg(::getpid());
        if (QFile::exists(QStringLiteral("/sys/fs/cgroup/cpu/cpu.cfs_quota_us"))) {
            auto group = std::unique_ptr<HeldCgroup>(new HeldCgroup(QStringLiteral("/sys/fs/cgroup/cpu"), name));
            if (group->created() && writeFile(group->file("cpu.cfs_period_us"), "100000")
                && writeFile(group->file("cpu.cfs_quota_us"), "20000")) {
                return group;
            }
        } else if (readFile(QStringLiteral("/sys/fs/cgroup/cgroup.controllers")).simplified().split(' ').contains("cpu")) {
            writeFile(QStringLiteral("/sys/fs/cgroup/cgroup.subtree_control"), "+cpu");
            auto group = std::unique_ptr<HeldCgroup>(new HeldCgroup(QStringLiteral("/sys/fs/cgroup"), name));
            if (group->created() && writeFile(group->file("cpu.max"), "20000 100000")) return group;
        } else {
            reason = QStringLiteral("no cgroup cpu controller is mounted");
            return nullptr;
        }
        reason = QStringLiteral("could not make a cgroup with a processor quota");
        return nullptr;
    }

    ~HeldCgroup()
    {
        for (const QByteArray &pid : readFile(file("cgroup.procs")).split('\n')) {
            if (!pid.isEmpty()) writeFile(m_parent + QStringLiteral("/cgroup.procs"), pid);
        }
        // A process moved out a moment ago may still count as a member.
        waitUntil([&] { return QDir(m_parent).rmdir(m_name); }, 5s);
        if (QFile::exists(m_parent + QLatin1Char('/') + m_name)) ADD_FAILURE() << "the cgroup was left behind";
    }

    bool add(qint64 pid) { return writeFile(file("cgroup.procs"), QByteArray::number(pid)); }
    QString file(const char *name) const { return QStringLiteral("%1/%2/%3").arg(m_parent, m_name, QLatin1String(name)); }

private:
    HeldCgroup(QString parent, QString name) : m_parent(std::move(parent)), m_name(std::move(name))
    {
        m_created = QDir(m_parent).mkdir(m_name);
    }
    bool created() const { return m_created; }

    QString m_parent;
    QString m_name;
    bool m_created = false;
};

struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// `norvalin test TARGET --json`, when `held` is given started inside it from its first instruction.
Finished runTest(const QProcessEnvironment &env, const QString &target, HeldCgroup *held)
{
    QProcess process;
    process.setProcessEnvironment(env);
    const QStringList args{QStringLiteral("test"), target, QStringLiteral("--json")};
    if (held) {
        process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"),
                          QStringLiteral("echo $$ > \"$0\" && exec \"$@\""), held->file("cgroup.procs"),
                          QStringLiteral(NORVALIN_BINARY)} + args);
    } else {
        process.start(QStringLiteral(NORVALIN_BINARY), args);
    }
    process.closeWriteChannel();
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, 150s);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "norvalin test did not finish";
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

nlohmann::json limitsOf(const Finished &f)
{
    EXPECT_EQ(f.exitCode, 0) << f.err.toStdString();
    const auto out = nlohmann::json::parse(f.out.toStdString(), nullptr, false);
    if (!out.is_object() || !out.contains("processor_limited")) {
        ADD_FAILURE() << "no processor_limited in: " << f.out.toStdString();
        return {};
    }
    return out;
}

} // namespace

TEST(ProcessorLimit, AClientHeldToAFifthOfACoreSaysItsOwnProcessorWasTheLimit)
{
    QString reason;
    const auto held = HeldCgroup::make(reason);
    if (!held) GTEST_SKIP() << reason.toStdString();
    QTemporaryDir home;
    ServeProcess server{isolatedEnvironment(home)};
    ASSERT_GT(server.port, 0);

    const nlohmann::json out = limitsOf(runTest(isolatedEnvironment(home), server.target(), held.get()));
    ASSERT_TRUE(out.is_object());
    EXPECT_EQ(out["processor_limited"]["this_device"], true) << out.dump();
    EXPECT_EQ(out["processor_note"], "This device's processor may have limited this figure.");
}

TEST(ProcessorLimit, AServerHeldToAFifthOfACoreIsReportedAsThePeer)
{
    QString reason;
    const auto held = HeldCgroup::make(reason);
    if (!held) GTEST_SKIP() << reason.toStdString();
    QTemporaryDir home;
    ServeProcess server{isolatedEnvironment(home)};
    ASSERT_GT(server.port, 0);
    ASSERT_TRUE(held->add(server.process.processId()));

    const nlohmann::json out = limitsOf(runTest(isolatedEnvironment(home), server.target(), nullptr));
    ASSERT_TRUE(out.is_object());
    EXPECT_EQ(out["processor_limited"]["peer"], true) << out.dump();
    if (out["processor_limited"]["this_device"] == false) {
        EXPECT_EQ(out["processor_note"], "The other device's processor may have limited this figure.");
    }
}
