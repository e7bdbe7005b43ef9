// The trace request itself; the body's parsing stays in cloudflare_trace.cpp, free of the
// HTTP client, so the parser builds on its own (as the fuzz targets build it).
#include "internet/cloudflare_trace.h"

#include "core/logging.h"
#include "platform/http_client.h"

namespace norvalin {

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
