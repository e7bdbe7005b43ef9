#include "cli/commands.h"
#include "cli/output.h"
#include "core/errors.h"
#include "history/history_export.h"
#include "history/history_store.h"
#include "services/app_services.h"

#include <QFileInfo>

namespace norvalin::cli {

namespace {

int usageError(const QString &why)
{
    printError(QStringLiteral("norvalin export: %1").arg(why));
    printError(QStringLiteral("usage: norvalin export [--out DIR]"));
    return kExitUsage;
}

} // namespace

// Writes every stored result as a CSV file. Without a window there is no clipboard to
// fall back to, so a missing directory is a failure.
QCoro::Task<int> exportCommand(QStringList args)
{
    std::optional<QString> out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--out") && i + 1 < args.size() && !out) {
            out = args[++i];
        } else {
            co_return usageError(args[i] == QStringLiteral("--out") ? QStringLiteral("--out needs one directory")
                                                                    : QStringLiteral("unknown argument '%1'").arg(args[i]));
        }
    }

    AppServices services; // closes the history store at the end
    HistoryStore &store = *services.history();
    try {
        const QList<HistoryEntry> lan = co_await store.allEntries(500);
        const QList<InternetHistoryEntry> internet = co_await store.internetEntries();
        if (lan.isEmpty() && internet.isEmpty()) {
            printLine(QStringLiteral("No results to export yet."));
            co_return kExitOk;
        }
        QString directory;
        if (out) {
            if (!QFileInfo(*out).isDir()) {
                printError(QStringLiteral("norvalin: %1 is not a directory").arg(*out));
                co_return kExitFailed;
            }
            directory = QFileInfo(*out).absoluteFilePath();
        } else if (const std::optional<QString> found = defaultExportDirectory()) {
            directory = *found;
        } else {
            printError(QStringLiteral("norvalin: no directory to export to: HOME is not set or does not exist; "
                                      "name one with --out DIR"));
            co_return kExitFailed;
        }
        const QString path =
            co_await writeCsv(directory, csvFileName(QDateTime::currentDateTimeUtc()), toCsv(lan, internet));
        printLine(path);
        co_return kExitOk;
    } catch (const Error &e) {
        printError(QStringLiteral("norvalin: cannot export the history: %1").arg(e.message()));
    }
    co_return kExitFailed;
}

} // namespace norvalin::cli
