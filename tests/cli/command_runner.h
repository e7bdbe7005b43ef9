#pragma once
// Runs the built norvalin binary with its own config and data directories, optionally
// inside a network namespace, and network namespaces made for one test.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

namespace norvalin::test {

struct CommandResult {
    int exitCode = -1;
    QString out;
    QString err;
    nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(out.toStdString()); }
};

class CommandRunner {
public:
    CommandRunner();
    QString configDir() const { return m_config.path(); }
    // `netns` empty: run directly.
    CommandResult run(const QStringList &args, const QString &netns = {}) const;

private:
    QTemporaryDir m_config;
    QTemporaryDir m_data;
};

// Runs a command to its end; gives its exit code (-1 when it could not start).
int runTool(const QString &program, const QStringList &args, QString *output = nullptr);

// A network namespace of its own, and a second one that holds the far ends of the veth
// pairs (so nothing is added to the machine's own namespace). Both are deleted with it.
class TestNamespace {
public:
    // Empty when this machine cannot make namespaces (not root, no `ip netns`).
    static QString unavailableReason();

    TestNamespace();
    ~TestNamespace();
    TestNamespace(const TestNamespace &) = delete;
    TestNamespace &operator=(const TestNamespace &) = delete;

    const QString &name() const { return m_name; }
    bool ok() const { return m_ok; }
    // `ip -n NAME ARGS...`; records a failure (and ok() turns false) when it fails.
    bool ip(const QStringList &args);
    // A veth named `name` in this namespace, its peer up in the other one, and the
    // addresses (with prefix) on it; `up` brings it up.
    bool addVeth(const QString &name, const QStringList &addresses, bool up = true);
    // Waits until the interface has its carrier (a veth gets it a moment after both ends are up).
    bool waitForCarrier(const QString &name);

private:
    QString m_name;
    QString m_peer;
    int m_peers = 0;
    bool m_ok = true;
};

} // namespace norvalin::test
