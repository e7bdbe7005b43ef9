#include "protocol/server_handlers.h"

#include <gtest/gtest.h>

using namespace norvalin;

namespace {

ProtocolRequest post(const QString &path, const QByteArray &body, const QString &peer = QStringLiteral("10.0.0.9"))
{
    ProtocolRequest request{"POST", path, {}, body, {}};
    if (!peer.isEmpty()) request.context.insert(QString::fromLatin1(kClientIpKey), peer);
    return request;
}

struct Recorder {
    std::vector<TestResultRecord> records;
    ProtocolHandlers handlers()
    {
        ProtocolHandlers h;
        h.onResult = [this](const TestResultRecord &r) { records.push_back(r); };
        h.identitySource = [] {
            LinkInfo link;
            link.kind = LinkKind::ethernet;
            link.linkRateMbps = 1000;
            return ServerIdentity{QStringLiteral("Desk"), QStringLiteral("linux"), QStringLiteral("ethernet"), link};
        };
        h.isSameHost = [](const std::optional<QString> &host) { return host == QStringLiteral("127.0.0.1"); };
        return h;
    }
};

const char *kValid = R"("dl_mbps":1,"ul_mbps":2,"ping_ms":3,"jitter_ms":4)";

} // namespace

TEST(ProtocolHandlers, ResultValidation)
{
    struct Case {
        std::string body;
        unsigned status;
        std::string reply;
    };
    const std::string name64(64, 'n');
    const Case cases[] = {
        {"", 400, R"({"error":"invalid json"})"},
        {"[1,2]", 400, R"({"error":"invalid json"})"},
        {"{not json", 400, R"({"error":"invalid json"})"},
        {std::string(R"({"device_name":")") + name64 + "\"," + kValid + "}", 200, R"({"success":true})"},
        {std::string(R"({"device_name":")") + name64 + "x\"," + kValid + "}", 400, R"({"error":"invalid device_name"})"},
        {std::string(R"({"device_name":"   ",)") + kValid + "}", 400, R"({"error":"invalid device_name"})"},
        {std::string(R"({)") + kValid + "}", 400, R"({"error":"invalid device_name"})"},
        {R"({"device_name":"a","dl_mbps":"12","ul_mbps":2,"ping_ms":3,"jitter_ms":4})", 400, R"({"error":"invalid dl_mbps"})"},
        {R"({"device_name":"a","dl_mbps":0,"ul_mbps":1000000,"ping_ms":3,"jitter_ms":4})", 200, R"({"success":true})"},
        {R"({"device_name":"a","dl_mbps":1000000.5,"ul_mbps":2,"ping_ms":3,"jitter_ms":4})", 400, R"({"error":"invalid dl_mbps"})"},
        {R"({"device_name":"a","dl_mbps":-0.1,"ul_mbps":2,"ping_ms":3,"jitter_ms":4})", 400, R"({"error":"invalid dl_mbps"})"},
        {R"({"device_name":"a","dl_mbps":1,"jitter_ms":4})", 400, R"({"error":"invalid ul_mbps"})"},
        {R"({"device_name":"a","dl_mbps":1,"ul_mbps":2,"ping_ms":null,"jitter_ms":4})", 400, R"({"error":"invalid ping_ms"})"},
        {R"({"device_name":"a","dl_mbps":1,"ul_mbps":2,"ping_ms":3,"jitter_ms":true})", 400, R"({"error":"invalid jitter_ms"})"},
    };
    for (const Case &c : cases) {
        Recorder recorder;
        ProtocolHandlers handlers = recorder.handlers();
        const HttpReply reply = handlers.route(post(QStringLiteral("api/result"), QByteArray::fromStdString(c.body)));
        EXPECT_EQ(reply.status, c.status) << c.body;
        EXPECT_EQ(reply.body.toStdString(), c.reply) << c.body;
        EXPECT_EQ(recorder.records.size(), c.status == 200 ? 1u : 0u) << c.body;
        if (c.status == 200) {
            ASSERT_EQ(reply.headers.size(), 1);
            EXPECT_EQ(reply.headers[0].second, "application/json");
        } else {
            EXPECT_TRUE(reply.headers.isEmpty()) << "a refused result carries no headers";
        }
    }
}

TEST(ProtocolHandlers, AcceptedRecordIsTrimmedAndKindDefaultsToBrowser)
{
    struct Case {
        const char *kind;
        const char *expected;
    };
    const Case cases[] = {{R"("app")", "app"}, {R"("browser")", "browser"}, {R"("APP")", "browser"},
                          {"7", "browser"}, {"null", "browser"}};
    for (const Case &c : cases) {
        Recorder recorder;
        ProtocolHandlers handlers = recorder.handlers();
        const std::string body = std::string(R"({"device_name":"  Kitchen laptop ","dl_mbps":941.5,"ul_mbps":2,"ping_ms":0.25,"jitter_ms":4,"client_kind":)") + c.kind + "}";
        handlers.route(post(QStringLiteral("api/result"), QByteArray::fromStdString(body)));
        ASSERT_EQ(recorder.records.size(), 1u);
        const TestResultRecord &r = recorder.records[0];
        EXPECT_EQ(r.deviceName, QStringLiteral("Kitchen laptop"));
        EXPECT_EQ(r.clientKind, QString::fromLatin1(c.expected)) << c.kind;
        EXPECT_DOUBLE_EQ(r.dlMbps, 941.5);
        EXPECT_DOUBLE_EQ(r.pingMs, 0.25);
        EXPECT_EQ(r.peerAddress, QStringLiteral("10.0.0.9"));
    }
    // Without an address in the context the record has none.
    Recorder recorder;
    ProtocolHandlers handlers = recorder.handlers();
    handlers.route(post(QStringLiteral("api/result"), QByteArray(R"({"device_name":"a",)") + kValid + "}", QString()));
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_FALSE(recorder.records[0].peerAddress.has_value());
}

TEST(ProtocolHandlers, DownloadSize)
{
    const std::pair<const char *, int> cases[] = {{"", 4}, {"ckSize=", 4}, {"ckSize=abc", 4}, {"ckSize=0", 1},
                                                  {"ckSize=-5", 1}, {"ckSize=1024", 1024}, {"ckSize=5000", 1024},
                                                  {"ckSize=7", 7}, {"cksize=9", 4}};
    for (const auto &[query, mib] : cases) {
        EXPECT_EQ(ProtocolHandlers::downloadMebibytes(QUrlQuery(QString::fromLatin1(query))), mib) << query;
    }
}

TEST(ProtocolHandlers, GarbageRepeatsOneChunk)
{
    ProtocolHandlers handlers;
    ProtocolRequest request{"GET", QStringLiteral("api/garbage"), QUrlQuery(QStringLiteral("ckSize=2")), {}, {}};
    HttpReply reply = handlers.route(request);
    ASSERT_TRUE(reply.repeated);
    EXPECT_TRUE(reply.body.isEmpty()) << "the repeated chunk is the whole body";
    const QByteArray &chunk = handlers.garbageChunk();
    ASSERT_EQ(chunk.size(), kGarbageChunkSize);
    EXPECT_EQ(chunk.constData(), handlers.garbageChunk().constData()) << "built once, then reused";
    EXPECT_EQ(reply.repeated->piece.constData(), chunk.constData()) << "the reply points at the chunk, no copy";
    EXPECT_EQ(reply.repeated->length, 2u * quint64(kGarbageChunkSize));
    // Random bytes: every byte value shows up in a mebibyte.
    std::array<bool, 256> seen{};
    for (char c : chunk) seen[static_cast<unsigned char>(c)] = true;
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
}

TEST(ProtocolHandlers, InfoAndRouting)
{
    Recorder recorder;
    ProtocolHandlers handlers = recorder.handlers();
    ProtocolRequest info{"GET", QStringLiteral("api/info"), {}, {}, {}};
    info.context.insert(QString::fromLatin1(kClientIpKey), QStringLiteral("127.0.0.1"));
    const HttpReply reply = handlers.route(info);
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body.toStdString(),
              R"({"name":"Desk","model":"linux","network_type":"ethernet","version":"1","same_host":true,)"
              R"("link":{"kind":"ethernet","link_rate_mbps":1000}})");
    for (const char *path : {"api/info/", "API/INFO", "api/nothing", "api/"}) {
        const HttpReply r = handlers.route({"GET", QString::fromLatin1(path), {}, {}, {}});
        EXPECT_EQ(r.status, 404u) << path;
        EXPECT_EQ(r.body, "not found") << path;
    }
    const HttpReply get = handlers.route({"GET", QStringLiteral("api/result"), {}, {}, {}});
    EXPECT_EQ(get.body, R"({"error":"invalid json"})");
}

TEST(ServerIdentity, ReadsInfoLeniently)
{
    const auto identity = ServerIdentity::fromInfoJson(nlohmann::json::parse(R"({"name":"Desk","model":7,"link":[1]})"));
    EXPECT_EQ(identity.name, QStringLiteral("Desk"));
    EXPECT_EQ(identity.model, QStringLiteral("7"));
    EXPECT_EQ(identity.networkType, QString());
    EXPECT_EQ(identity.link, LinkInfo::unknownLink());
}

// The client's "processor_limited" is read when it is a true boolean and ignored otherwise;
// the server's own verdict comes from its hook, never from the body.
TEST(ProtocolHandlers, ProcessorLimitsOfAPostedResult)
{
    struct Case {
        const char *extra;
        bool serverLimited;
        bool client;
    };
    const Case cases[] = {
        {"", false, false},
        {R"(,"processor_limited":true)", false, true},
        {R"(,"processor_limited":false)", true, false},
        {R"(,"processor_limited":1)", false, false},
        {R"(,"processor_limited":"true")", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extra);
        Recorder recorder;
        ProtocolHandlers handlers = recorder.handlers();
        int asked = 0;
        handlers.serverProcessorLimited = [&] { ++asked; return c.serverLimited; };
        const QByteArray body = QByteArray(R"({"device_name":"a",)") + kValid + c.extra + "}";
        EXPECT_EQ(handlers.route(post(QStringLiteral("api/result"), body)).status, 200u);
        ASSERT_EQ(recorder.records.size(), 1u);
        EXPECT_EQ(recorder.records[0].clientProcessorLimited, c.client);
        EXPECT_EQ(recorder.records[0].serverProcessorLimited, c.serverLimited);
        EXPECT_EQ(asked, 1);
    }
}

TEST(TestResultRecord, ThePostAddsProcessorLimitedOnlyWhenLimited)
{
    TestResultRecord record;
    record.deviceName = QStringLiteral("Laptop");
    record.clientKind = QStringLiteral("app");
    const std::string six = R"({"device_name":"Laptop","dl_mbps":0.0,"ul_mbps":0.0,"ping_ms":0.0,"jitter_ms":0.0,"client_kind":"app")";
    EXPECT_EQ(record.toJson().dump(), six + "}");
    record.clientProcessorLimited = true;
    record.serverProcessorLimited = true; // never sent
    EXPECT_EQ(record.toJson().dump(), six + R"(,"processor_limited":true})");
    const ParsedTestResult back = parseTestResult(QByteArray::fromStdString(record.toJson().dump()));
    ASSERT_TRUE(back.record);
    EXPECT_TRUE(back.record->clientProcessorLimited);
    EXPECT_FALSE(back.record->serverProcessorLimited);
}

TEST(ServerCpuHeader, WritesTwoDecimalsAndReadsOnlyLoads)
{
    EXPECT_EQ(serverCpuHeaderValue(0.9749), "0.97");
    EXPECT_EQ(serverCpuHeaderValue(1.0), "1.00");
    EXPECT_EQ(serverCpuHeaderValue(-0.5), "0.00");
    EXPECT_EQ(parseServerCpuHeader(" 0.97 "), 0.97);
    EXPECT_EQ(parseServerCpuHeader("2"), 2.0);
    for (const QByteArray &bad : {QByteArray(), QByteArray("high"), QByteArray("-0.5"), QByteArray("nan"), QByteArray("inf")}) {
        EXPECT_FALSE(parseServerCpuHeader(bad)) << bad.constData();
    }
}
