#pragma once
// Answers the four endpoints of the measurement protocol under "api/".
#include "platform/http_server.h"
#include "protocol/measurement.h"

#include <QByteArray>
#include <QVariantHash>
#include <functional>

namespace norvalin {

inline constexpr qsizetype kGarbageChunkSize = 1 << 20;
inline constexpr auto kClientIpKey = "norvalin.client_ip";

// A request as the handlers see it: the body has been read already (only api/result
// keeps it), the context carries what the server adds.
struct ProtocolRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QByteArray body;
    QVariantHash context;
};

class ProtocolHandlers {
public:
    std::function<ServerIdentity()> identitySource;
    std::function<void(const TestResultRecord &)> onResult;
    std::function<bool(const std::optional<QString> &)> isSameHost;
    // Asked once for each posted result: whether the server's processor was the limit
    // during the session that result ends.
    std::function<bool()> serverProcessorLimited;

    // The one dispatch for every path under "api/".
    HttpReply route(const ProtocolRequest &request);
    // Whether the handler of this path reads the request body (only the result does).
    static bool readsBody(const QString &path) { return path == QStringLiteral("api/result"); }

    static HttpReply busyReply();
    // The 1 MiB download piece, built on first use and reused by every download.
    const QByteArray &garbageChunk();
    // Parses the download size in MiB: missing or unparsable gives 4; bounded to 1..1024.
    static int downloadMebibytes(const QUrlQuery &query);

    HttpReply info(const ProtocolRequest &request);
    HttpReply garbage(const ProtocolRequest &request);
    HttpReply empty(const ProtocolRequest &request);
    HttpReply result(const ProtocolRequest &request);

private:
    static std::optional<QString> peerAddress(const ProtocolRequest &request);
    static QByteArray buildChunk();

    QByteArray m_garbageChunk;
};

} // namespace norvalin
