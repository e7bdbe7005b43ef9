#include "cli/commands.h"
#include "cli/output.h"
#include "core/errors.h"
#include "history/history_export.h"
#include "history/history_store.h"
#include "services/app_services.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace norvalin::cli {

namespace {

int usageError(const QString &why)
{
    printError(QCoreApplication::translate("CliExport", "norvalin export: %1").arg(why));
    printError(QStringLiteral("usage: norvalin export [--out DIR] [--test [lan:|internet:]ID]"));
    return kExitUsage;
}

} // namespace

// Writes every stored result as a CSV file, or one test (with how it went) as a JSON file.
// Without a window there is no clipboard to fall back to, so a missing directory is a failure.
QCoro::Task<int> exportCommand(QStringList args)
{
    std::optional<QString> out;
    std::optional<StoredTestId> test;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--out") && i + 1 < args.size() && !out) {
            out = args[++i];
        } else if (args[i] == QStringLiteral("--test") && i + 1 < args.size() && !test) {
            test = parseStoredTestId(args[++i]);
            if (!test) co_return usageError(QCoreApplication::translate("CliExport", "not a stored test: '%1'").arg(args[i]));
        } else {
            co_return usageError(args[i] == QStringLiteral("--out") ? QCoreApplication::translate("CliExport", "--out needs one directory")
                                                                    : QCoreApplication::translate("CliExport", "unknown argument '%1'").arg(args[i]));
        }
    }

    AppServices services; // closes the history store at the end
    HistoryStore &store = *services.history();
    try {
        std::optional<nlohmann::ordered_json> document;
        QList<HistoryEntry> lan;
        QList<InternetHistoryEntry> internet;
        if (test) {
            document = co_await storedTestJson(store, *test);
            if (!document) {
                printError((test->kind == ResultKind::lan ? QCoreApplication::translate("CliExport", "norvalin export: no lan result with id %1")
                                                          : QCoreApplication::translate("CliExport", "norvalin export: no internet result with id %1"))
                               .arg(test->id));
                co_return kExitFailed;
            }
        } else {
            lan = co_await store.allEntries(500);
            internet = co_await store.internetEntries();
            if (lan.isEmpty() && internet.isEmpty()) {
                printLine(QCoreApplication::translate("CliExport", "No results to export yet."));
                co_return kExitOk;
            }
        }
        QString directory;
        if (out) {
            if (!QFileInfo(*out).isDir()) {
                printError(QCoreApplication::translate("CliExport", "norvalin: %1 is not a directory").arg(*out));
                co_return kExitFailed;
            }
            directory = QFileInfo(*out).absoluteFilePath();
        } else if (const std::optional<QString> found = defaultExportDirectory()) {
            directory = *found;
        } else {
            printError(QCoreApplication::translate("CliExport", "norvalin: no directory to export to: HOME is not set or does not exist; "
                                                            "name one with --out DIR"));
            co_return kExitFailed;
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QString path;
        if (document) {
            path = co_await writeCsv(directory, testJsonFileName(*test, now), storedTestText(*document));
        } else {
            path = co_await writeCsv(directory, csvFileName(now), toCsv(lan, internet));
        }
        printLine(path);
        co_return kExitOk;
    } catch (const Error &e) {
        printError(QCoreApplication::translate("CliExport", "norvalin: cannot export the history: %1").arg(e.message()));
    }
    co_return kExitFailed;
}

} // namespace norvalin::cli
