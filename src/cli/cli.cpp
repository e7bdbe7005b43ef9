#include "cli/cli.h"

#include "cli/commands.h"
#include "cli/output.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <map>

namespace norvalin::cli {

namespace {

using Command = std::function<QCoro::Task<int>(QStringList)>;

const std::map<QString, Command> &commands()
{
    static const std::map<QString, Command> table = {
        {QStringLiteral("serve"), serveCommand},
        {QStringLiteral("test"), testCommand},
        {QStringLiteral("info"), infoCommand},
        {QStringLiteral("settings"), settingsCommand},
        {QStringLiteral("history"), historyCommand},
        {QStringLiteral("export"), exportCommand},
        {QStringLiteral("discover"), discoverCommand},
        {QStringLiteral("internet"), internetCommand},
    };
    return table;
}

QString usage()
{
    return QStringLiteral(
        "usage: norvalin [COMMAND [ARGS]]\n"
        "Without a command the application window opens.\n"
        "Commands:\n"
        "  serve [--name NAME] [--json]     run the LAN test server\n"
        "  test [HOST[:PORT]] [--json]      measure a LAN test server (the only one found, without HOST)\n"
        "  discover [--timeout S] [--json]  list the LAN test servers on this network\n"
        "  info [--json]                    this device's network facts\n"
        "  internet [--json] [--agree] [--service URL] [--ca-file PEM]\n"
        "                                   measure the internet connection (needs your agreement:\n"
        "                                   it sends data to the speed-test service)\n"
        "  settings name NEW_NAME           set this device's name\n"
        "  settings internet-test (show | revoke | service URL [--ca-file PEM] | service --default)\n"
        "                                   the internet test's agreement and service\n"
        "  history [--json]                 stored results\n"
        "  export [--out DIR]               write the history as a CSV file");
}

QCoro::Task<void> runAndExit(Command command, QStringList args)
{
    int code = kExitFailed;
    try {
        code = co_await command(std::move(args));
    } catch (const std::exception &e) {
        printError(QString::fromUtf8(e.what()));
        code = kExitFailed;
    }
    QCoreApplication::exit(code);
}

} // namespace

int run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvalin"));
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString name = args.takeFirst();
    if (name == QStringLiteral("--help") || name == QStringLiteral("-h") || name == QStringLiteral("help")) {
        printLine(usage());
        return kExitOk;
    }
    auto it = commands().find(name);
    if (it == commands().end()) {
        printError(QStringLiteral("norvalin: unknown command '%1'").arg(name));
        printError(usage());
        return kExitUsage;
    }
    Command command = it->second;
    QTimer::singleShot(0, &app, [command, args] { runAndExit(command, args); });
    return app.exec();
}

} // namespace norvalin::cli
