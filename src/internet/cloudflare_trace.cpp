#include "internet/cloudflare_trace.h"

#include "core/or_null.h"

#include <QStringList>
#include <map>

namespace norvalin {

QString CloudflareTrace::toString() const
{
    return QStringLiteral("CloudflareTrace(ip: %1, colo: %2)").arg(orNullText(ip), orNullText(colo));
}

QUrl cloudflareTraceUri(const QString &baseUrl)
{
    QString base = baseUrl;
    while (base.endsWith(u'/')) base.chop(1);
    return QUrl(base + QStringLiteral("/cdn-cgi/trace"));
}

std::optional<CloudflareTrace> parseCloudflareTrace(const QString &body)
{
    std::map<QString, QString> pairs;
    for (const QString &raw : body.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.isEmpty() || value.isEmpty()) continue;
        pairs[key] = value;
    }
    if (pairs.empty()) return std::nullopt;
    CloudflareTrace trace;
    if (const auto it = pairs.find(QStringLiteral("ip")); it != pairs.end()) trace.ip = it->second;
    if (const auto it = pairs.find(QStringLiteral("colo")); it != pairs.end()) trace.colo = it->second;
    return trace;
}

} // namespace norvalin
