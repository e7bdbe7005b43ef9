#include "command_runner.h"

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <atomic>
#include <gtest/gtest.h>
#include <unistd.h>

namespace norvalin::test {

CommandRunner::CommandRunner() = default;

CommandResult CommandRunner::run(const QStringList &args, const QString &netns) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    const QString binary = QStringLiteral(NORVALIN_BINARY);
    if (netns.isEmpty()) {
        process.start(binary, args);
    } else {
        process.start(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), netns, binary} + args);
    }
    CommandResult result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "norvalin " << args.join(u' ').toStdString() << " did not finish";
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

int runTool(const QString &program, const QStringList &args, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output) *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString TestNamespace::unavailableReason()
{
    if (geteuid() != 0) return QStringLiteral("network namespaces need root");
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()
        && QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty()) {
        return QStringLiteral("the ip tool (iproute2) is not installed");
    }
    QString output;
    if (runTool(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")}, &output) != 0) {
        return QStringLiteral("`ip netns` does not work here: ") + output.trimmed();
    }
    return {};
}

TestNamespace::TestNamespace()
{
    static std::atomic<int> counter{0};
    const QString base = QStringLiteral("nvfacts-%1-%2").arg(getpid()).arg(counter++);
    m_name = base;
    m_peer = base + QStringLiteral("-far");
    for (const QString &ns : {m_name, m_peer}) {
        QString output;
        if (runTool(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("add"), ns}, &output) != 0) {
            ADD_FAILURE() << "ip netns add " << ns.toStdString() << ": " << output.toStdString();
            m_ok = false;
        }
    }
    ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")});
}

TestNamespace::~TestNamespace()
{
    // Deleting a namespace deletes its interfaces, and with them their veth peers.
    for (const QString &ns : {m_name, m_peer}) {
        runTool(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), ns});
    }
}

bool TestNamespace::ip(const QStringList &args)
{
    QString output;
    if (runTool(QStringLiteral("ip"), QStringList{QStringLiteral("-n"), m_name} + args, &output) != 0) {
        ADD_FAILURE() << "ip -n " << m_name.toStdString() << ' ' << args.join(u' ').toStdString() << ": "
                      << output.toStdString();
        m_ok = false;
        return false;
    }
    return true;
}

bool TestNamespace::addVeth(const QString &name, const QStringList &addresses, bool up)
{
    const QString peer = QStringLiteral("far%1").arg(m_peers++);
    bool done = ip({QStringLiteral("link"), QStringLiteral("add"), name, QStringLiteral("type"), QStringLiteral("veth"),
                    QStringLiteral("peer"), QStringLiteral("name"), peer, QStringLiteral("netns"), m_peer});
    QString output;
    if (done && runTool(QStringLiteral("ip"), {QStringLiteral("-n"), m_peer, QStringLiteral("link"), QStringLiteral("set"),
                                               peer, QStringLiteral("up")}, &output) != 0) {
        ADD_FAILURE() << "bringing up " << peer.toStdString() << ": " << output.toStdString();
        m_ok = done = false;
    }
    for (const QString &address : addresses) {
        done = done && ip({QStringLiteral("addr"), QStringLiteral("add"), address, QStringLiteral("dev"), name});
    }
    if (done && up) done = ip({QStringLiteral("link"), QStringLiteral("set"), name, QStringLiteral("up")});
    return done;
}

bool TestNamespace::waitForCarrier(const QString &name)
{
    for (int i = 0; i < 100; ++i) {
        QString output;
        runTool(QStringLiteral("ip"), {QStringLiteral("-n"), m_name, QStringLiteral("-o"), QStringLiteral("link"),
                                       QStringLiteral("show"), QStringLiteral("dev"), name}, &output);
        if (output.contains(QLatin1String("LOWER_UP"))) return true;
        usleep(50'000);
    }
    ADD_FAILURE() << name.toStdString() << " got no carrier";
    return false;
}

} // namespace norvalin::test
