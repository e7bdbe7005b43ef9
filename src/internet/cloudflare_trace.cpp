#include "internet/cloudflare_trace.h"

#include "core/logging.h"
#include "platform/http_client.h"

#include <QStringList>
#include <map>

namespace norvalin {

namespace {

QString orNull(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

} // namespace

QString CloudflareTrace::toString() const
{
    return QStringLiteral("CloudflareTrace(ip: %1, colo: %2)").arg(orNull(ip), orNull(colo));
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

QCoro::Task<std::optional<CloudflareTrace>> fetchCloudflareTrace(HttpClient *client, QString baseUrl)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kTraceLimit;
    try {
        HttpRequest request;
        request.url = cloudflareTraceUri(baseUrl);
        request.headers.emplace_back(QByteArrayLiteral("cache-control"), QByteArrayLiteral("no-cache, no-store"));
        request.maxBodyBytes = kLargestTraceBytes;
        HttpResponseStream reply = co_await client->send(std::move(request), kTraceLimit);
        const auto left = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                                   std::chrono::milliseconds(1));
        const QByteArray body = co_await reply.readAll(left);
        if (reply.status() != 200) co_return std::nullopt;
        co_return parseCloudflareTrace(QString::fromUtf8(body));
    } catch (const std::exception &e) {
        qCInfo(lcInternet).noquote() << "CloudflareTrace: request failed:" << e.what();
    }
    co_return std::nullopt;
}

} // namespace norvalin
