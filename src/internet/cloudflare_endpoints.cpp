#include "internet/cloudflare_endpoints.h"

#include "core/or_null.h"

#include <QStringList>
#include <cmath>
#include <map>

namespace norvalin {

namespace {

// Splits at `separator` where it stands outside double quotes. Inside quotes a backslash
// keeps the character after it; quotes and backslashes stay in the pieces. There is always
// at least one piece.
QStringList splitOutsideQuotes(const QString &text, QChar separator)
{
    QStringList pieces;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted && c == u'\\' && i + 1 < text.size()) {
            current += c;
            current += text[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            current += c;
        } else if (c == separator && !quoted) {
            pieces.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    pieces.append(current);
    return pieces;
}

QString unquote(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"')) return text;
    const QString inner = text.mid(1, text.size() - 2);
    if (!inner.contains(u'\\')) return inner;
    QString out;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\\' && i + 1 < inner.size()) ++i;
        out += inner[i];
    }
    return out;
}

std::map<QString, QString> parseDesc(const QString &text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(u'?')) rest.remove(0, 1);
    std::map<QString, QString> pairs;
    for (const QString &piece : rest.split(u'&')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq <= 0) continue;
        const QString key = piece.left(eq).trimmed().toLower();
        if (key.isEmpty()) continue;
        pairs[key] = piece.mid(eq + 1).trimmed();
    }
    return pairs;
}

std::optional<double> micros(const std::map<QString, QString> &pairs, const char *key)
{
    const auto it = pairs.find(QString::fromLatin1(key));
    if (it == pairs.end()) return std::nullopt;
    bool ok = false;
    const double value = it->second.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
    // "-0" passes as zero; it becomes +0 so that the figure never reads "-0ms".
    if (value == 0) return 0.0;
    return value / 1000.0;
}

std::optional<qint64> count(const std::map<QString, QString> &pairs, const char *key)
{
    const auto it = pairs.find(QString::fromLatin1(key));
    if (it == pairs.end()) return std::nullopt;
    bool ok = false;
    const qint64 value = it->second.toLongLong(&ok);
    if (!ok || value < 0) return std::nullopt;
    return value;
}

} // namespace

QString CfL4Info::toString() const
{
    return QStringLiteral("CfL4Info(minRtt: %1ms, rtt: %2ms, sent: %3, lost: %4, retrans: %5)")
        .arg(orNullText(minRtt), orNullText(rtt), orNullText(sent), orNullText(lost), orNullText(retrans));
}

CloudflareEndpoints::CloudflareEndpoints(QString baseUrl)
    : m_base(std::move(baseUrl))
{
    while (m_base.endsWith(u'/')) m_base.chop(1);
}

QUrl CloudflareEndpoints::down(qint64 bytes) const
{
    const qint64 n = std::clamp<qint64>(bytes, 0, kLargestDownload);
    return QUrl(m_base + QStringLiteral("/__down?bytes=") + QString::number(n));
}

QUrl CloudflareEndpoints::up() const
{
    return QUrl(m_base + QStringLiteral("/__up"));
}

HttpHeaderList CloudflareEndpoints::downloadHeaders()
{
    return {{QByteArrayLiteral("cache-control"), QByteArrayLiteral("no-cache, no-store")},
            {QByteArrayLiteral("pragma"), QByteArrayLiteral("no-cache")}};
}

qint64 CloudflareEndpoints::chunkForRate(double mbps)
{
    if (!std::isfinite(mbps) || mbps <= 0) return 2'000'000;
    const double c = mbps * 1'000'000.0 / 8.0 / 4.0 * 2000.0 / 1000.0;
    if (!std::isfinite(c) || c <= 1'000'000) return 1'000'000;
    if (c >= 25'000'000) return 25'000'000;
    return qint64(std::llround(c));
}

std::optional<CfL4Info> CloudflareEndpoints::parseCfL4(const std::optional<QString> &serverTiming)
{
    if (!serverTiming) return std::nullopt;
    for (const QString &metric : splitOutsideQuotes(*serverTiming, u',')) {
        const QStringList pieces = splitOutsideQuotes(metric, u';');
        if (pieces.first().trimmed().toLower() != QLatin1String("cfl4")) continue;
        std::optional<QString> desc;
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const qsizetype eq = pieces[i].indexOf(u'=');
            if (eq < 0) continue;
            if (pieces[i].left(eq).trimmed().toLower() == QLatin1String("desc")) {
                desc = unquote(pieces[i].mid(eq + 1).trimmed());
            }
        }
        if (!desc) continue;
        const auto pairs = parseDesc(*desc);
        if (pairs.empty()) continue;
        CfL4Info info;
        info.minRtt = micros(pairs, "min_rtt");
        info.rtt = micros(pairs, "rtt");
        info.sent = count(pairs, "sent");
        info.lost = count(pairs, "lost");
        info.retrans = count(pairs, "retrans");
        return info;
    }
    return std::nullopt;
}

} // namespace norvalin
