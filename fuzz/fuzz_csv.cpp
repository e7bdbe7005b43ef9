// The CSV export of hostile names and labels: up to six history rows whose texts come
// from the input (peer names as posted by any client, network labels, link texts), the
// CSV written, then read back with a strict RFC 4180 reader. The text must be whole
// records of exactly as many fields as the header, one per entry, with every text as it
// was stored (a formula-like text with its leading single quote).
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "history/history_csv.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

using namespace norvalin;

namespace {

constexpr qsizetype kFields = 27;
// The columns that hold stored texts, by position.
constexpr int kNetworkType = 2, kNetworkId = 3, kPeerName = 4, kPeerKind = 5, kDirection = 6, kMyRole = 7,
              kGrade = 13, kLabel = 15, kStandard = 17, kGeneration = 20, kCarrier = 21, kPeerStandard = 23,
              kNote = 26;

// RFC 4180 with CR LF record ends, the last record ended too; nothing for any text that
// breaks it (a bare quote, a quote inside an unquoted field, a lone CR or LF, text after
// a closing quote, no final CR LF).
std::optional<QList<QStringList>> readCsv(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        field.clear();
        if (text[i] == u'"') {
            ++i;
            for (;;) {
                if (i >= n) return std::nullopt;
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') {
                if (text[i] == u'"') return std::nullopt;
                field += text[i++];
            }
        }
        record << field;
        if (i < n && text[i] == u',') {
            ++i;
            if (i == n) return std::nullopt;
            continue;
        }
        if (i + 1 < n && text[i] == u'\r' && text[i + 1] == u'\n') {
            i += 2;
            records << record;
            record.clear();
            continue;
        }
        return std::nullopt;
    }
    if (!record.isEmpty()) return std::nullopt;
    return records;
}

double anyDouble(fuzz::FieldReader &input)
{
    const std::int64_t bits = input.int64();
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QString text(fuzz::FieldReader &input) { return QString::fromUtf8(input.field('\0')); }
std::optional<QString> maybeText(fuzz::FieldReader &input)
{
    const bool present = input.byte() & 1;
    QString t = text(input);
    return present ? std::optional<QString>(t) : std::nullopt;
}

LinkInfo readLink(fuzz::FieldReader &input)
{
    LinkInfo link;
    link.kind = LinkKind(input.byte() % 4);
    link.wifiStandard = maybeText(input);
    if (input.byte() & 1) link.wifiBandMhz = int(input.int64());
    link.cellularGen = maybeText(input);
    link.carrierName = maybeText(input);
    link.note = maybeText(input);
    return link;
}

QString expectedText(const std::optional<QString> &value) { return value ? csvSafeText(*value) : QString(); }

void checkGuard(const QString &field)
{
    // No field reaches a spreadsheet starting, after blanks, with a formula sign.
    const auto first = std::find_if(field.begin(), field.end(), [](QChar c) { return !c.isSpace(); });
    if (first != field.end()) FUZZ_CHECK(*first != u'=' && *first != u'+' && *first != u'-' && *first != u'@');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::FieldReader input(data, size);
    QList<HistoryEntry> lan;
    QList<InternetHistoryEntry> internet;
    QList<QStringList> expected; // the text columns of each entry, the others left empty
    while (!input.atEnd() && lan.size() + internet.size() < 6) {
        QStringList row(kFields);
        const std::uint8_t shape = input.byte();
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(input.int64() % (400LL * 365 * 86400 * 1000), Qt::UTC);
        if (shape & 1) {
            InternetHistoryEntry e;
            e.createdAt = at;
            e.dlMbps = anyDouble(input);
            e.networkType = text(input);
            e.networkId = maybeText(input);
            e.grade = maybeText(input);
            e.networkLabel = maybeText(input);
            e.link = readLink(input);
            row[0] = QStringLiteral("internet");
            row[kNetworkType] = csvSafeText(e.networkType);
            row[kNetworkId] = expectedText(e.networkId);
            row[kGrade] = expectedText(e.grade);
            row[kLabel] = expectedText(e.networkLabel);
            row[kStandard] = expectedText(e.link.wifiStandard);
            row[kGeneration] = expectedText(e.link.cellularGen);
            row[kCarrier] = expectedText(e.link.carrierName);
            row[kNote] = expectedText(e.link.note);
            internet << e;
        } else {
            HistoryEntry e;
            e.createdAt = at;
            e.dlMbps = anyDouble(input);
            e.peerName = text(input);
            e.peerKind = text(input);
            e.direction = text(input);
            e.myRole = text(input);
            e.networkType = text(input);
            e.networkId = maybeText(input);
            e.networkLabel = maybeText(input);
            e.link = readLink(input);
            e.peerLink = readLink(input);
            row[0] = QStringLiteral("lan");
            row[kNetworkType] = csvSafeText(e.networkType);
            row[kNetworkId] = expectedText(e.networkId);
            row[kPeerName] = csvSafeText(e.peerName);
            row[kPeerKind] = csvSafeText(e.peerKind);
            row[kDirection] = csvSafeText(e.direction);
            row[kMyRole] = csvSafeText(e.myRole);
            row[kLabel] = expectedText(e.networkLabel);
            row[kStandard] = expectedText(e.link.wifiStandard);
            row[kGeneration] = expectedText(e.link.cellularGen);
            row[kCarrier] = expectedText(e.link.carrierName);
            row[kPeerStandard] = expectedText(e.peerLink.wifiStandard);
            row[kNote] = expectedText(e.link.note);
            lan << e;
        }
        expected << row;
    }

    const QString csv = toCsv(lan, internet);
    // As the file holds it: UTF-8.
    const std::optional<QList<QStringList>> records = readCsv(QString::fromUtf8(csv.toUtf8()));
    FUZZ_CHECK(records.has_value());
    FUZZ_CHECK(records->size() == 1 + expected.size());
    FUZZ_CHECK(records->front().size() == kFields);
    FUZZ_CHECK(records->front().first() == QStringLiteral("kind"));

    const int textColumns[] = {kNetworkType, kNetworkId, kPeerName, kPeerKind, kDirection, kMyRole, kGrade,
                               kLabel, kStandard, kGeneration, kCarrier, kPeerStandard, kNote};
    QList<QStringList> got;
    for (qsizetype r = 1; r < records->size(); ++r) {
        const QStringList &record = records->at(r);
        FUZZ_CHECK(record.size() == kFields);
        QStringList texts(kFields);
        texts[0] = record[0];
        for (int c : textColumns) {
            texts[c] = record[c];
            checkGuard(record[c]);
        }
        got << texts;
    }
    // The rows come newest first; compare them as a whole, in any order.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    FUZZ_CHECK(got == expected);
    return 0;
}
