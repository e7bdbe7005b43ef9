#include "history/history_export.h"

#include "core/errors.h"
#include "core/logging.h"
#include "history/history_store.h"
#include "platform/clipboard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace norvalin {

namespace {

constexpr int kExportEntryLimit = 500;

void syncDirectory(const QString &directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString csvFileName(const QDateTime &time)
{
    return QStringLiteral("norvalin-history-%1.csv").arg(time.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

std::optional<QString> defaultExportDirectory(std::optional<QProcessEnvironment> environment,
                                              std::optional<bool> isWindows,
                                              std::function<bool(const QString &)> directoryExists)
{
    const QProcessEnvironment env = environment.value_or(QProcessEnvironment::systemEnvironment());
    const bool windows = isWindows.value_or(false);
    if (!directoryExists) {
        directoryExists = [](const QString &path) { return QFileInfo(path).isDir(); };
    }
    QString home;
    if (windows) {
        home = env.contains(QStringLiteral("USERPROFILE")) ? env.value(QStringLiteral("USERPROFILE"))
                                                           : env.value(QStringLiteral("HOMEPATH"));
    } else {
        home = env.value(QStringLiteral("HOME"));
    }
    if (home.isEmpty()) {
        return std::nullopt;
    }
    const QString downloads = home + (windows ? QStringLiteral("\\") : QStringLiteral("/")) + QStringLiteral("Downloads");
    if (directoryExists(downloads)) {
        return downloads;
    }
    if (directoryExists(home)) {
        return home;
    }
    return std::nullopt;
}

QCoro::Task<QString> writeCsv(QString directory, QString name, QString text)
{
    const QString path = QDir::cleanPath(directory + QLatin1Char('/') + name);
    QSaveFile file(path);
    auto failure = [&](const QString &why) {
        return Error::generic(QStringLiteral("cannot write %1: %2").arg(path, why));
    };
    if (!file.open(QIODevice::WriteOnly)) {
        throw failure(file.errorString());
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        throw failure(file.errorString());
    }
    if (::fsync(file.handle()) != 0) {
        throw failure(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!file.commit()) {
        throw failure(file.errorString());
    }
    syncDirectory(QFileInfo(path).absolutePath());
    co_return path;
}

namespace {

// The file in the export directory, or the clipboard when there is none or writing fails.
QCoro::Task<CsvExportResult> deliverText(QString text, QString name)
{
    std::optional<QString> directory;
    try {
        directory = defaultExportDirectory();
    } catch (const std::exception &e) {
        qCWarning(lcHistory).noquote() << "HistoryExport: export directory lookup failed:" << e.what();
    }
    if (directory) {
        try {
            const QString path = co_await writeCsv(*directory, name, text);
            co_return CsvExportResult{CsvDelivery::file, path};
        } catch (const std::exception &e) {
            qCWarning(lcHistory).noquote() << "HistoryExport: file write failed:" << e.what();
        }
    }
    setClipboardText(text);
    co_return CsvExportResult{CsvDelivery::clipboard, std::nullopt};
}

} // namespace

QCoro::Task<CsvExportResult> deliverCsv(QString text, QDateTime now)
{
    return deliverText(std::move(text), csvFileName(now));
}

QCoro::Task<QString> exportHistory(HistoryStore &store, QDateTime now)
{
    try {
        const QList<HistoryEntry> lan = co_await store.allEntries(kExportEntryLimit);
        const QList<InternetHistoryEntry> internet = co_await store.internetEntries();
        if (lan.isEmpty() && internet.isEmpty()) {
            co_return QCoreApplication::translate("HistoryExport", "No results to export yet.");
        }
        const CsvExportResult result = co_await deliverCsv(toCsv(lan, internet), now);
        const int n = int(lan.size() + internet.size());
        if (result.delivery == CsvDelivery::clipboard) {
            co_return QCoreApplication::translate("HistoryExport", "Copied %n results as CSV to the clipboard.", "", n);
        }
        //: %1 is the path of the file written.
        co_return QCoreApplication::translate("HistoryExport", "Saved %n results to %1", "", n).arg(result.path.value_or(QString()));
    } catch (const std::exception &e) {
        qCWarning(lcHistory).noquote() << "HistoryExport: export failed:" << e.what();
    }
    co_return QCoreApplication::translate("HistoryExport", "Couldn't export history.");
}

std::optional<StoredTestId> parseStoredTestId(const QString &text)
{
    StoredTestId test;
    QString number = text;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const auto kind = resultKindFromName(text.left(colon));
        if (!kind) return std::nullopt;
        test.kind = *kind;
        number = text.mid(colon + 1);
    }
    bool ok = false;
    test.id = number.toLongLong(&ok);
    if (!ok || test.id <= 0 || number.startsWith(QLatin1Char('+'))) return std::nullopt;
    return test;
}

QString testJsonFileName(StoredTestId test, const QDateTime &time)
{
    return QStringLiteral("norvalin-test-%1-%2-%3.json")
        .arg(resultKindName(test.kind))
        .arg(test.id)
        .arg(time.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QCoro::Task<std::optional<nlohmann::ordered_json>> storedTestJson(HistoryStore &store, StoredTestId test)
{
    nlohmann::ordered_json out;
    out["kind"] = resultKindName(test.kind).toStdString();
    if (test.kind == ResultKind::lan) {
        const std::optional<HistoryEntry> entry = co_await store.lanEntry(test.id);
        if (!entry) co_return std::nullopt;
        out["result"] = toJson(*entry);
    } else {
        const std::optional<InternetHistoryEntry> entry = co_await store.internetEntry(test.id);
        if (!entry) co_return std::nullopt;
        out["result"] = toJson(*entry);
    }
    const std::optional<SpeedSeries> series = co_await store.series(test.kind, test.id);
    addLatencyUnderLoadJson(out, LatencyUnderLoad::summarize(series ? series->latency : QList<LatencySample>{}));
    out["samples"] = series ? speedSeriesToJson(*series) : nlohmann::ordered_json(nullptr);
    co_return out;
}

QString storedTestText(const nlohmann::ordered_json &document)
{
    return QString::fromStdString(document.dump(2)) + QLatin1Char('\n');
}

QCoro::Task<QString> exportStoredTest(HistoryStore &store, StoredTestId test, QDateTime now)
{
    try {
        const std::optional<nlohmann::ordered_json> document = co_await storedTestJson(store, test);
        if (document) {
            const CsvExportResult result = co_await deliverText(storedTestText(*document), testJsonFileName(test, now));
            if (result.delivery == CsvDelivery::clipboard) {
                co_return QCoreApplication::translate("HistoryExport", "Copied this test as JSON to the clipboard.");
            }
            //: %1 is the path of the file written.
            co_return QCoreApplication::translate("HistoryExport", "Saved this test to %1").arg(result.path.value_or(QString()));
        }
    } catch (const std::exception &e) {
        qCWarning(lcHistory).noquote() << "HistoryExport: test export failed:" << e.what();
    }
    co_return QCoreApplication::translate("HistoryExport", "Couldn't export this test.");
}

} // namespace norvalin
