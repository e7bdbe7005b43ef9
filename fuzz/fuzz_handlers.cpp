// The server's request handling: one request, cut from the bytes as
//   METHOD \n PATH \n QUERY \n CLIENT-ADDRESS \n BODY...
// goes through the dispatch the HTTP server calls, without sockets. Every path must get
// its own kind of reply, a result must reach onResult exactly when it is accepted, and
// what is accepted must be what a client may send.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "protocol/server_handlers.h"

#include <QUrlQuery>
#include <cmath>
#include <set>
#include <vector>

using namespace norvalin;

namespace {

const std::set<std::string> kErrors = {"invalid json", "invalid device_name", "invalid dl_mbps",
                                       "invalid ul_mbps", "invalid ping_ms", "invalid jitter_ms"};

nlohmann::json parsedObject(const QByteArray &body)
{
    nlohmann::json j = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    FUZZ_CHECK(!j.is_discarded());
    FUZZ_CHECK(j.is_object());
    // Compact: written back, the same bytes.
    FUZZ_CHECK(QByteArray::fromStdString(nlohmann::ordered_json::parse(body.toStdString()).dump()) == body);
    return j;
}

void checkRecord(const TestResultRecord &record, const std::optional<QString> &address)
{
    FUZZ_CHECK(!record.deviceName.isEmpty());
    FUZZ_CHECK(record.deviceName.size() <= kMaxNameLength);
    FUZZ_CHECK(record.deviceName == record.deviceName.trimmed());
    for (double v : {record.dlMbps, record.ulMbps, record.pingMs, record.jitterMs}) {
        FUZZ_CHECK(std::isfinite(v) && v >= 0.0 && v <= kMaxMeasurement);
    }
    FUZZ_CHECK(record.clientKind == QStringLiteral("app") || record.clientKind == QStringLiteral("browser"));
    FUZZ_CHECK(record.peerAddress == address);
    // What the server took, posted again as a client writes it, is taken the same.
    const ParsedTestResult again = parseTestResult(QByteArray::fromStdString(record.toJson().dump()));
    FUZZ_CHECK(again.record.has_value());
    TestResultRecord reread = *again.record;
    reread.peerAddress = record.peerAddress;
    FUZZ_CHECK(reread == record);
}

void checkDownload(const HttpReply &reply, ProtocolHandlers &handlers, const QUrlQuery &query)
{
    FUZZ_CHECK(reply.status == 200 && reply.repeated && reply.body.isEmpty());
    const int mebibytes = ProtocolHandlers::downloadMebibytes(query);
    FUZZ_CHECK(mebibytes >= 1 && mebibytes <= 1024);
    bool ok = false;
    const qlonglong asked = query.queryItemValue(QStringLiteral("ckSize"), QUrl::FullyDecoded).toLongLong(&ok);
    FUZZ_CHECK(mebibytes == (ok ? std::clamp<qlonglong>(asked, 1, 1024) : 4));
    // The reply is the one shared chunk itself, repeated to the exact size.
    const QByteArray &chunk = handlers.garbageChunk();
    FUZZ_CHECK(chunk.size() == kGarbageChunkSize);
    FUZZ_CHECK(reply.repeated->piece.constData() == chunk.constData());
    FUZZ_CHECK(reply.repeated->length == quint64(mebibytes) * quint64(kGarbageChunkSize));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // One handler object for the whole run, as one server start serves many requests.
    static ProtocolHandlers handlers;
    static std::vector<TestResultRecord> results;
    handlers.identitySource = [] {
        LinkInfo link;
        link.kind = LinkKind::wifi;
        link.wifiStandard = QStringLiteral("802.11ax");
        return ServerIdentity{QStringLiteral("Desk"), QStringLiteral("linux"), QStringLiteral("wifi"), link};
    };
    handlers.isSameHost = [](const std::optional<QString> &address) { return address == QStringLiteral("127.0.0.1"); };
    handlers.onResult = [](const TestResultRecord &record) { results.push_back(record); };
    results.clear();

    fuzz::FieldReader input(data, size);
    ProtocolRequest request;
    request.method = input.field('\n');
    request.path = QString::fromUtf8(input.field('\n'));
    request.query = QUrlQuery(QString::fromUtf8(input.field('\n')));
    const QString address = QString::fromUtf8(input.field('\n'));
    if (!address.isEmpty()) request.context.insert(QString::fromLatin1(kClientIpKey), address);
    request.body = input.rest();
    const std::optional<QString> peer = address.isEmpty() ? std::nullopt : std::optional<QString>(address);

    const HttpReply reply = handlers.route(request);
    const QString &path = request.path;
    if (path != QStringLiteral("api/result")) FUZZ_CHECK(results.empty());
    if (path == QStringLiteral("api/info")) {
        FUZZ_CHECK(reply.status == 200 && !reply.repeated);
        const nlohmann::json info = parsedObject(reply.body);
        FUZZ_CHECK(info.size() == 6);
        FUZZ_CHECK(info.at("version") == "1");
        FUZZ_CHECK(info.at("same_host") == (address == QStringLiteral("127.0.0.1")));
        FUZZ_CHECK(info.at("link").is_object());
    } else if (path == QStringLiteral("api/garbage")) {
        checkDownload(reply, handlers, request.query);
    } else if (path == QStringLiteral("api/empty")) {
        FUZZ_CHECK(reply.status == 200 && reply.body.isEmpty() && !reply.repeated);
    } else if (path == QStringLiteral("api/result")) {
        FUZZ_CHECK(!reply.repeated);
        const nlohmann::json body = parsedObject(reply.body);
        if (reply.status == 200) {
            FUZZ_CHECK(body == nlohmann::json({{"success", true}}));
            FUZZ_CHECK(results.size() == 1);
            checkRecord(results.front(), peer);
        } else {
            FUZZ_CHECK(reply.status == 400);
            FUZZ_CHECK(results.empty());
            FUZZ_CHECK(body.size() == 1 && body.contains("error") && body.at("error").is_string());
            FUZZ_CHECK(kErrors.count(body.at("error").get<std::string>()) == 1);
        }
    } else {
        FUZZ_CHECK(reply.status == 404 && reply.body == "not found" && !reply.repeated);
    }
    return 0;
}
