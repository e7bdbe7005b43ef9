#include "history/history_csv.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace norvalin {

namespace {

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

} // namespace norvalin
