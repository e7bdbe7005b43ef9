#include "history/history_links.h"

#include <limits>

namespace norvalin {

namespace {

QString col(const char *name) { return QString::fromLatin1(name); }

std::optional<int> intColumn(const SqlRow &row, const QString &name)
{
    const std::optional<qint64> value = row.integer(name);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(*value);
}

} // namespace

void addLinkColumns(SqlColumns &row, const QString &prefix, const std::optional<LinkInfo> &link, bool ownLink)
{
    auto add = [&](const char *suffix, SqlValue value) { row.emplace_back(prefix + col(suffix), std::move(value)); };
    add("_kind", link ? SqlValue(linkKindName(link->kind)) : sqlNull());
    add("_wifi_standard", link ? sqlValue(link->wifiStandard) : sqlNull());
    add("_band_mhz", link ? sqlValue(link->wifiBandMhz) : sqlNull());
    add("_rate_mbps", link ? sqlValue(link->linkRateMbps) : sqlNull());
    if (ownLink) {
        add("_cellular_gen", link ? sqlValue(link->cellularGen) : sqlNull());
        add("_carrier", link ? sqlValue(link->carrierName) : sqlNull());
        add("_note", link ? sqlValue(link->note) : sqlNull());
    }
}

LinkInfo linkFromRow(const SqlRow &row, const QString &prefix)
{
    LinkInfo link;
    const std::optional<QString> kind = row.text(prefix + col("_kind"));
    for (LinkKind k : {LinkKind::wifi, LinkKind::ethernet, LinkKind::cellular}) {
        if (kind == linkKindName(k)) {
            link.kind = k;
        }
    }
    link.wifiStandard = row.text(prefix + col("_wifi_standard"));
    link.wifiBandMhz = intColumn(row, prefix + col("_band_mhz"));
    link.linkRateMbps = intColumn(row, prefix + col("_rate_mbps"));
    link.cellularGen = row.text(prefix + col("_cellular_gen"));
    link.carrierName = row.text(prefix + col("_carrier"));
    link.note = row.text(prefix + col("_note"));
    return link;
}

} // namespace norvalin
