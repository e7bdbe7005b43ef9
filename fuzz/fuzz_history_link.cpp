// A link on its way into a history row and back. The first byte picks the way in:
//   even: the rest is the link's JSON as a peer sends it (the "link" of an info reply);
//         written as the row's own and peer link columns, it must read back as it was
//         (the peer keeps kind, Wi-Fi standard, band and rate);
//   odd:  the rest are seven column values of any SQL type (NULL, integer, real, text),
//         as a damaged or older database may hold them; they must read as some link.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "history/history_links.h"

#include <cstring>
#include <limits>
#include <memory>

using namespace norvalin;

namespace {

const QString kOwn = QStringLiteral("link");
const QString kPeer = QStringLiteral("peer_link");

SqlRow rowOf(const SqlColumns &columns)
{
    auto names = std::make_shared<std::vector<QString>>();
    std::vector<SqlValue> values;
    for (const auto &[name, value] : columns) {
        names->push_back(name);
        values.push_back(value);
    }
    return SqlRow(std::move(names), std::move(values));
}

void throughJson(const QByteArray &text)
{
    const nlohmann::json json = nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (json.is_discarded()) return;
    const LinkInfo link = LinkInfo::fromJson(json);
    // Its JSON form reads back as itself.
    FUZZ_CHECK(LinkInfo::fromJson(link.toJson()) == link);
    FUZZ_CHECK(!link.summary().isEmpty());

    SqlColumns columns;
    addLinkColumns(columns, kOwn, link, true);
    addLinkColumns(columns, kPeer, link, false);
    FUZZ_CHECK(columns.size() == 11);
    const SqlRow row = rowOf(columns);
    FUZZ_CHECK(linkFromRow(row, kOwn) == link);
    LinkInfo peer = link;
    peer.cellularGen.reset();
    peer.carrierName.reset();
    peer.note.reset();
    FUZZ_CHECK(linkFromRow(row, kPeer) == peer);

    // No link at all: every column NULL, read as the unknown link.
    SqlColumns none;
    addLinkColumns(none, kOwn, std::nullopt, true);
    FUZZ_CHECK(linkFromRow(rowOf(none), kOwn) == LinkInfo::unknownLink());
}

SqlValue anyValue(fuzz::FieldReader &input)
{
    switch (input.byte() % 4) {
    case 0:
        return sqlNull();
    case 1:
        return qint64(input.int64());
    case 2: {
        const std::int64_t bits = input.int64();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    default:
        return QString::fromUtf8(input.field('\0'));
    }
}

void fromColumns(fuzz::FieldReader &input)
{
    const char *suffixes[] = {"_kind", "_wifi_standard", "_band_mhz", "_rate_mbps", "_cellular_gen", "_carrier", "_note"};
    SqlColumns columns;
    for (const char *suffix : suffixes) columns.emplace_back(kOwn + QString::fromLatin1(suffix), anyValue(input));
    const SqlRow row = rowOf(columns);
    const LinkInfo link = linkFromRow(row, kOwn);
    FUZZ_CHECK(link.wifiStandard == row.text(kOwn + QStringLiteral("_wifi_standard")));
    FUZZ_CHECK(link.note == row.text(kOwn + QStringLiteral("_note")));
    for (const auto &[figure, suffix] : {std::pair{link.wifiBandMhz, "_band_mhz"}, std::pair{link.linkRateMbps, "_rate_mbps"}}) {
        const std::optional<qint64> stored = row.integer(kOwn + QString::fromLatin1(suffix));
        const bool fits = stored && *stored >= std::numeric_limits<int>::min() && *stored <= std::numeric_limits<int>::max();
        FUZZ_CHECK(figure.has_value() == fits);
        if (fits) FUZZ_CHECK(*figure == *stored);
    }
    // What was read is written back and read again unchanged.
    SqlColumns again;
    addLinkColumns(again, kOwn, link, true);
    FUZZ_CHECK(linkFromRow(rowOf(again), kOwn) == link);
    FUZZ_CHECK(!link.summary().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::FieldReader input(data, size);
    if (input.byte() % 2 == 0) {
        throughJson(input.rest());
    } else {
        fromColumns(input);
    }
    return 0;
}
