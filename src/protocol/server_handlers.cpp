#include "protocol/server_handlers.h"

#include <cmath>
#include <random>

namespace norvalin {

namespace {

const QByteArray kJson = QByteArrayLiteral("application/json");

void addCacheHeaders(HttpHeaders &headers)
{
    headers.append({QByteArray("cache-control"), QByteArray("no-store, no-cache, must-revalidate, max-age=0")});
    headers.append({QByteArray("pragma"), QByteArray("no-cache")});
}

HttpReply jsonReply(unsigned status, const nlohmann::ordered_json &body, bool withContentType = true)
{
    HttpReply reply;
    reply.status = status;
    reply.body = QByteArray::fromStdString(body.dump());
    if (withContentType) {
        reply.headers.append({QByteArray("content-type"), QByteArray(kJson)});
    }
    return reply;
}

HttpReply errorReply(const std::string &error)
{
    return jsonReply(400, {{"error", error}}, false);
}

} // namespace

HttpReply ProtocolHandlers::route(const ProtocolRequest &request)
{
    if (request.path == QStringLiteral("api/info")) return info(request);
    if (request.path == QStringLiteral("api/garbage")) return garbage(request);
    if (request.path == QStringLiteral("api/empty")) return empty(request);
    if (request.path == QStringLiteral("api/result")) return result(request);
    return HttpReply::text(404, "not found");
}

HttpReply ProtocolHandlers::busyReply()
{
    return jsonReply(409, {{"error", "busy"}});
}

QByteArray ProtocolHandlers::buildChunk()
{
    QByteArray chunk(kGarbageChunkSize, Qt::Uninitialized);
    std::mt19937 generator{std::random_device{}()};
    for (char &byte : chunk) {
        byte = char(generator() & 0xff);
    }
    return chunk;
}

const QByteArray &ProtocolHandlers::garbageChunk()
{
    if (m_garbageChunk.isEmpty()) {
        m_garbageChunk = buildChunk();
    }
    return m_garbageChunk;
}

int ProtocolHandlers::downloadMebibytes(const QUrlQuery &query)
{
    bool ok = false;
    const QString text = query.queryItemValue(QStringLiteral("ckSize"), QUrl::FullyDecoded);
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        return 4;
    }
    return int(std::clamp<qlonglong>(value, 1, 1024));
}

std::optional<QString> ProtocolHandlers::peerAddress(const ProtocolRequest &request)
{
    const QVariant value = request.context.value(QString::fromLatin1(kClientIpKey));
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
        return value.toString();
    }
    return std::nullopt;
}

HttpReply ProtocolHandlers::info(const ProtocolRequest &request)
{
    const ServerIdentity identity = identitySource ? identitySource() : ServerIdentity{};
    const bool sameHost = isSameHost ? isSameHost(peerAddress(request)) : false;
    nlohmann::ordered_json body;
    body["name"] = identity.name.toStdString();
    body["model"] = identity.model.toStdString();
    body["network_type"] = identity.networkType.toStdString();
    body["version"] = std::to_string(kProtocolVersion);
    body["same_host"] = sameHost;
    body["link"] = identity.link.toJson();
    HttpReply reply = jsonReply(200, body, false);
    addCacheHeaders(reply.headers);
    reply.headers.append({QByteArray("content-type"), QByteArray(kJson)});
    return reply;
}

HttpReply ProtocolHandlers::garbage(const ProtocolRequest &request)
{
    const quint64 total = quint64(downloadMebibytes(request.query)) * quint64(kGarbageChunkSize);
    HttpReply reply;
    addCacheHeaders(reply.headers);
    reply.headers.append({QByteArray("content-type"), QByteArray("application/octet-stream")});
    reply.headers.append({QByteArray("content-encoding"), QByteArray("identity")});
    // Sent from the one shared chunk, with a Content-Length. NORVALIN_BULK=0 (as for the
    // client) keeps it off the memory file, to measure one against the other.
    static const bool fromFile = qEnvironmentVariable("NORVALIN_BULK") != QStringLiteral("0");
    reply.repeated = HttpRepeatedBody{garbageChunk(), total, fromFile};
    return reply;
}

HttpReply ProtocolHandlers::empty(const ProtocolRequest &)
{
    HttpReply reply;
    addCacheHeaders(reply.headers);
    return reply;
}

HttpReply ProtocolHandlers::result(const ProtocolRequest &request)
{
    ParsedTestResult parsed = parseTestResult(request.body);
    if (!parsed.record) {
        return errorReply(parsed.error);
    }
    TestResultRecord record = std::move(*parsed.record);
    record.peerAddress = peerAddress(request);
    record.serverProcessorLimited = serverProcessorLimited && serverProcessorLimited();
    if (onResult) {
        onResult(record);
    }
    return jsonReply(200, {{"success", true}});
}

} // namespace norvalin
