#pragma once
// `norvalin serve --json` as a child of a test, and the environment that keeps a child's
// settings, data and mDNS away from the machine's own.
#include "support/async.h"

#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace norvalin::test {

// Settings and data under home; a system bus that does not exist, so nothing is browsed or
// announced over the machine's real mDNS.
inline QProcessEnvironment isolatedEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/norvalin-test-bus"));
    return env;
}

// The first of six server ports for this test process: below the ephemeral range.
inline int serveTestPorts() { return 4000 + int(::getpid() % 1000) * 6; }

// The server on this process's ports; `port` is where it listens (0 when it did not start).
struct ServeProcess {
    QProcess process;
    int port = 0;

    explicit ServeProcess(QProcessEnvironment env)
    {
        env.insert(QStringLiteral("NORVALIN_SERVER_FIRST_PORT"), QString::number(serveTestPorts()));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(NORVALIN_BINARY), {QStringLiteral("serve"), QStringLiteral("--json")});
        waitUntil([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, 15s);
        const auto event = nlohmann::json::parse(process.readLine().toStdString(), nullptr, false);
        if (event.is_object() && event.value("event", "") == "listening") port = event["port"];
    }
    ~ServeProcess()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    QString target() const { return QStringLiteral("127.0.0.1:%1").arg(port); }

    // The next event of that name that the server prints (null when none came in time).
    nlohmann::json next(const char *name)
    {
        nlohmann::json found;
        waitUntil([&] {
            while (process.canReadLine()) {
                auto event = nlohmann::json::parse(process.readLine().toStdString(), nullptr, false);
                if (event.is_object() && event.value("event", "") == name) {
                    found = event;
                    return true;
                }
            }
            return false;
        }, 10s);
        return found;
    }
};

} // namespace norvalin::test
