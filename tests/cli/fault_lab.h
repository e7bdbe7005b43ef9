#pragma once
// What the fault tests share: a device (its own settings and data) that runs norvalin
// as a process, directly or inside a network namespace; a `serve --json` on such a device
// whose events can be awaited; and looks at what a device has stored.
#include "support/async.h"
#include "support/raw_sqlite.h"
#include "support/serve_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <nlohmann/json.hpp>

namespace norvalin::test {

struct Finished {
    int exitCode = -1; // -1: did not end in time, or ended by a signal
    QByteArray out;
    QByteArray err;
    std::chrono::milliseconds took{0};
    nlohmann::json json() const { return nlohmann::json::parse(out.toStdString(), nullptr, false); }
};

// Waits for a started process to end, at most `limit`; kills it when it does not.
inline Finished finish(QProcess &process, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, limit);
    Finished done;
    done.took = std::chrono::milliseconds(clock.elapsed());
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        done.exitCode = process.exitCode();
    }
    done.out = process.readAllStandardOutput();
    done.err = process.readAllStandardError();
    if (process.error() != QProcess::UnknownError) done.err += "\n(" + process.errorString().toUtf8() + ")";
    return done;
}

// One device: settings and data of its own, optionally on a host in a network namespace.
struct Device {
    QTemporaryDir home;
    QString netns; // empty: this machine's own namespace
    std::optional<int> firstPort;

    QString dataDir() const { return home.filePath(QStringLiteral("data")); }
    QString historyDir() const { return dataDir() + QStringLiteral("/norvalin"); }
    QString database() const { return historyDir() + QStringLiteral("/norvalin_history.db"); }
    QString settingsFile() const { return home.filePath(QStringLiteral("config/norvalin/norvalin.conf")); }

    void start(QProcess &process, const QStringList &args) const
    {
        QProcessEnvironment env = isolatedEnvironment(home);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (firstPort) env.insert(QStringLiteral("NORVALIN_SERVER_FIRST_PORT"), QString::number(*firstPort));
        process.setProcessEnvironment(env);
        const QString binary = QStringLiteral(NORVALIN_BINARY);
        if (netns.isEmpty()) {
            process.start(binary, args);
        } else {
            // `ip netns exec` execs the program, so the process is norvalin itself.
            process.start(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), netns, binary} + args);
        }
    }
    Finished run(const QStringList &args, std::chrono::milliseconds limit = std::chrono::seconds(90)) const
    {
        QProcess process;
        start(process, args);
        Finished done = finish(process, limit);
        if (done.exitCode != 0) std::cerr << "norvalin " << args.join(u' ').toStdString() << ":\n" << done.err.toStdString();
        return done;
    }

    // Rows of a table of this device's history, read past the application (-1: no database).
    long rowCount(const char *table = "results") const
    {
        if (!QFile::exists(database())) return -1;
        RawSqlite db(database());
        return std::stol(db.rows(std::string("SELECT COUNT(*) FROM ") + table).at(0).at(0).value_or("-1"));
    }
    std::string integrity() const
    {
        RawSqlite db(database());
        return db.rows("PRAGMA integrity_check").at(0).at(0).value_or("");
    }
};

// `norvalin serve --json` on a device; SIGTERMed at the end unless it was killed before.
struct Server {
    QProcess process;
    int port = 0;

    explicit Server(const Device &device)
    {
        device.start(process, {QStringLiteral("serve"), QStringLiteral("--json")});
        if (auto event = next("listening", std::chrono::seconds(20)); !event.is_null()) {
            port = event["port"];
        } else {
            std::cerr << "norvalin serve did not listen (" << process.errorString().toStdString() << "):\n"
                      << process.readAllStandardError().toStdString();
        }
    }
    ~Server()
    {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(10000)) process.kill();
        process.waitForFinished(5000);
    }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    bool running() const { return process.state() == QProcess::Running; }

    // The next event of that name (with that field's value when `match` is given); null
    // when none came within the limit.
    template <typename Match = std::nullptr_t>
    nlohmann::json next(const char *name, std::chrono::milliseconds limit = std::chrono::seconds(10),
                        Match match = nullptr)
    {
        nlohmann::json found;
        waitUntil([&] {
            while (process.canReadLine()) {
                auto event = nlohmann::json::parse(process.readLine().toStdString(), nullptr, false);
                if (!event.is_object() || event.value("event", "") != name) continue;
                if constexpr (!std::is_same_v<Match, std::nullptr_t>) {
                    if (!match(event)) continue;
                }
                found = event;
                return true;
            }
            return false;
        }, limit);
        return found;
    }
    // Reads and forgets the events printed so far.
    void drain()
    {
        QCoreApplication::processEvents();
        process.waitForReadyRead(50);
        while (process.canReadLine()) process.readLine();
    }
};

// Bytes that this namespace's established TCP connections to `port` have had acknowledged,
// counted at the connecting side: small while a client downloads, growing while it uploads.
inline qint64 bytesSentTo(int port, const QString &netns = {})
{
    QStringList args{QStringLiteral("-tinH"), QStringLiteral("state"), QStringLiteral("established"),
                     QStringLiteral("dport"), QStringLiteral("="), QStringLiteral(":%1").arg(port)};
    if (!netns.isEmpty()) args = QStringList{QStringLiteral("-N"), netns} + args;
    QProcess ss;
    ss.start(QStringLiteral("ss"), args);
    if (!ss.waitForFinished(5000)) return 0;
    qint64 total = 0;
    const QString text = QString::fromUtf8(ss.readAllStandardOutput());
    for (qsizetype at = text.indexOf(QLatin1String(" bytes_acked:")); at >= 0;
         at = text.indexOf(QLatin1String(" bytes_acked:"), at + 1)) {
        const qsizetype from = at + 13;
        qsizetype to = from;
        while (to < text.size() && text.at(to).isDigit()) ++to;
        total += text.mid(from, to - from).toLongLong();
    }
    return total;
}

// Spins the event loop for a while (the processes under test go on meanwhile).
inline void pause(std::chrono::milliseconds time)
{
    waitUntil([] { return false; }, time);
}

} // namespace norvalin::test
