#include "history/history_export.h"

#include "core/errors.h"
#include "core/logging.h"
#include "history/history_store.h"
#include "platform/clipboard.h"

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

const char *const kHeader =
    "kind,timestamp_utc,network_type,network_id,peer_name,peer_kind,direction,my_role,download_mbps,"
    "upload_mbps,ping_ms,jitter_ms,bufferbloat_added_ms,bufferbloat_grade,same_host,network_label,link_kind,"
    "link_wifi_standard,link_band_mhz,link_rate_mbps,link_cellular_gen,link_carrier,peer_link_kind,"
    "peer_link_wifi_standard,peer_link_band_mhz,peer_link_rate_mbps,link_note";

const QString kLineEnd = QStringLiteral("\r\n");

struct SortableRow {
    qint64 time;
    int kindOrder;
    qsizetype index;
    QStringList fields;
};

QString fixed2(double value) { return QString::number(value, 'f', 2); }
QString fixed2(const std::optional<double> &value) { return value ? fixed2(*value) : QString(); }
QString safe(const std::optional<QString> &text) { return text ? csvSafeText(*text) : QString(); }
QString whole(const std::optional<int> &value) { return value ? QString::number(*value) : QString(); }
QString kindField(LinkKind kind) { return kind == LinkKind::unknown ? QString() : linkKindName(kind); }

// The own link's six fields, from kind to carrier.
void addOwnLink(QStringList &fields, const LinkInfo &link)
{
    fields << kindField(link.kind) << safe(link.wifiStandard) << whole(link.wifiBandMhz)
           << whole(link.linkRateMbps) << safe(link.cellularGen) << safe(link.carrierName);
}

QStringList lanFields(const HistoryEntry &e)
{
    QStringList f;
    f << QStringLiteral("lan") << utcTimestamp(e.createdAt) << csvSafeText(e.networkType) << safe(e.networkId)
      << csvSafeText(e.peerName) << csvSafeText(e.peerKind) << csvSafeText(e.direction) << csvSafeText(e.myRole)
      << fixed2(e.dlMbps) << fixed2(e.ulMbps) << fixed2(e.pingMs) << fixed2(e.jitterMs) << QString() << QString()
      << (e.sameHost ? QStringLiteral("true") : QStringLiteral("false")) << safe(e.networkLabel);
    addOwnLink(f, e.link);
    f << kindField(e.peerLink.kind) << safe(e.peerLink.wifiStandard) << whole(e.peerLink.wifiBandMhz)
      << whole(e.peerLink.linkRateMbps) << safe(e.link.note);
    return f;
}

QStringList internetFields(const InternetHistoryEntry &e)
{
    QStringList f;
    f << QStringLiteral("internet") << utcTimestamp(e.createdAt) << csvSafeText(e.networkType) << safe(e.networkId)
      << QString() << QString() << QString() << QString() << fixed2(e.dlMbps) << fixed2(e.ulMbps)
      << fixed2(e.pingMs) << fixed2(e.jitterMs) << fixed2(e.bloatMs) << safe(e.grade) << QString()
      << safe(e.networkLabel);
    addOwnLink(f, e.link);
    f << QString() << QString() << QString() << QString() << safe(e.link.note);
    return f;
}

void syncDirectory(const QString &directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString countedNoun(qsizetype n) { return n == 1 ? QStringLiteral("result") : QStringLiteral("results"); }

} // namespace

QString toCsv(const QList<HistoryEntry> &lanEntries, const QList<InternetHistoryEntry> &internetEntries)
{
    std::vector<SortableRow> rows;
    rows.reserve(size_t(lanEntries.size() + internetEntries.size()));
    for (qsizetype i = 0; i < lanEntries.size(); ++i) {
        rows.push_back({lanEntries[i].createdAt.toMSecsSinceEpoch(), 0, i, lanFields(lanEntries[i])});
    }
    for (qsizetype i = 0; i < internetEntries.size(); ++i) {
        rows.push_back({internetEntries[i].createdAt.toMSecsSinceEpoch(), 1, i, internetFields(internetEntries[i])});
    }
    std::sort(rows.begin(), rows.end(), [](const SortableRow &a, const SortableRow &b) {
        if (a.time != b.time) return a.time > b.time;
        if (a.kindOrder != b.kindOrder) return a.kindOrder < b.kindOrder;
        return a.index < b.index;
    });

    QString text = QString::fromLatin1(kHeader) + kLineEnd;
    for (const SortableRow &row : rows) {
        QStringList quoted;
        quoted.reserve(row.fields.size());
        for (const QString &field : row.fields) {
            quoted << csvField(field);
        }
        text += quoted.join(QLatin1Char(',')) + kLineEnd;
    }
    return text;
}

QString csvSafeText(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace()) {
        ++start;
    }
    if (start < text.size()) {
        const QChar first = text.at(start);
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
            first == QLatin1Char('@')) {
            return QLatin1Char('\'') + text;
        }
    }
    return text;
}

QString csvField(const QString &text)
{
    if (text.isEmpty()) {
        return text;
    }
    const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                             text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                             text.front().isSpace() || text.back().isSpace();
    if (!needsQuotes) {
        return text;
    }
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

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

QCoro::Task<CsvExportResult> deliverCsv(QString text, QDateTime now)
{
    std::optional<QString> directory;
    try {
        directory = defaultExportDirectory();
    } catch (const std::exception &e) {
        qCWarning(lcHistory).noquote() << "HistoryExport: export directory lookup failed:" << e.what();
    }
    if (directory) {
        try {
            const QString path = co_await writeCsv(*directory, csvFileName(now), text);
            co_return CsvExportResult{CsvDelivery::file, path};
        } catch (const std::exception &e) {
            qCWarning(lcHistory).noquote() << "HistoryExport: file write failed:" << e.what();
        }
    }
    setClipboardText(text);
    co_return CsvExportResult{CsvDelivery::clipboard, std::nullopt};
}

QCoro::Task<QString> exportHistory(HistoryStore &store, QDateTime now)
{
    try {
        const QList<HistoryEntry> lan = co_await store.allEntries(kExportEntryLimit);
        const QList<InternetHistoryEntry> internet = co_await store.internetEntries();
        if (lan.isEmpty() && internet.isEmpty()) {
            co_return QStringLiteral("No results to export yet.");
        }
        const CsvExportResult result = co_await deliverCsv(toCsv(lan, internet), now);
        const qsizetype n = lan.size() + internet.size();
        if (result.delivery == CsvDelivery::clipboard) {
            co_return QStringLiteral("Copied %1 %2 as CSV to the clipboard.").arg(n).arg(countedNoun(n));
        }
        co_return QStringLiteral("Saved %1 %2 to %3").arg(n).arg(countedNoun(n), result.path.value_or(QString()));
    } catch (const std::exception &e) {
        qCWarning(lcHistory).noquote() << "HistoryExport: export failed:" << e.what();
    }
    co_return QStringLiteral("Couldn't export history.");
}

} // namespace norvalin
