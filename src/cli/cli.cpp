#include "cli/cli.h"

#include "cli/commands.h"
#include "cli/help.h"
#include "cli/output.h"
#include "core/detached.h"
#include "core/translations.h"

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
        {QStringLiteral("monitor"), monitorCommand},
        {QStringLiteral("scan"), scanCommand},
        {QStringLiteral("ping"), pingCommand},
    };
    return table;
}

QString usage()
{
    QStringList names;
    for (const auto &entry : commands()) names << entry.first;
    return usageText(names);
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
    QCoreApplication::setApplicationVersion(QStringLiteral(NORVALIN_VERSION));
    QStringList args = QCoreApplication::arguments().mid(1);
    // What a program reads (--json) never changes with the user's language.
    if (args.contains(QStringLiteral("--json"))) {
        installTranslationsForMachines();
    } else {
        installTranslationsForPeople();
    }
    const QString name = args.takeFirst();
    if (name == QStringLiteral("--help") || name == QStringLiteral("-h") || name == QStringLiteral("help")) {
        printLine(usage());
        return kExitOk;
    }
    if (name == QStringLiteral("--version") || name == QStringLiteral("-V")) {
        printLine(versionText());
        return kExitOk;
    }
    auto it = commands().find(name);
    if (it == commands().end()) {
        printError(QCoreApplication::translate("Cli", "norvalin: unknown command '%1'").arg(name));
        printError(usage());
        return kExitUsage;
    }
    if (asksForHelp(args)) {
        printLine(commandHelpText(name).value_or(QStringLiteral("usage: norvalin ") + name));
        return kExitOk;
    }
    Command command = it->second;
    QTimer::singleShot(0, &app, [command, args] { startDetached(runAndExit(command, args), QStringLiteral("Cli: command")); });
    return app.exec();
}

} // namespace norvalin::cli
