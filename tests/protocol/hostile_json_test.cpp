// JSON from a peer nested far deeper than any name or link: read without exhausting the
// stack, with the answers the protocol gives to any unusable value.
#include "protocol/server_handlers.h"

#include <gtest/gtest.h>

using namespace norvalin;

namespace {

QByteArray nested(int depth, const QByteArray &inner = {})
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

const QByteArray kFigures = R"("dl_mbps":1,"ul_mbps":2,"ping_ms":3,"jitter_ms":4)";

} // namespace

TEST(HostileJson, ADeeplyNestedDeviceNameIsRefusedLikeAnyOverlongOne)
{
    struct Case {
        int depth;
        const char *error;
    };
    // 32 levels are 64 characters as text, the longest name; one more is too long.
    const Case cases[] = {{20000, "invalid device_name"}, {33, "invalid device_name"}, {32, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        const ParsedTestResult parsed = parseTestResult("{\"device_name\":" + nested(c.depth) + "," + kFigures + "}");
        EXPECT_EQ(parsed.error, c.error);
        if (parsed.record) {
            EXPECT_EQ(parsed.record->deviceName, QString::fromLatin1(nested(c.depth)));
        }
    }
    // Through the handlers, as a post reaches them.
    ProtocolHandlers handlers;
    int results = 0;
    handlers.onResult = [&](const TestResultRecord &) { ++results; };
    const HttpReply reply = handlers.route({"POST", QStringLiteral("api/result"), {},
                                            "{\"device_name\":" + nested(20000) + "," + kFigures + "}", {}});
    EXPECT_EQ(reply.status, 400u);
    EXPECT_EQ(reply.body, R"({"error":"invalid device_name"})");
    EXPECT_EQ(results, 0);
}

TEST(HostileJson, AnInfoReplyWithDeepValuesReadsAsMissingOnes)
{
    const QByteArray deep = nested(20000, "1");
    const nlohmann::json info = nlohmann::json::parse(
        ("{\"name\":" + deep + ",\"model\":\"linux\",\"link\":{\"kind\":\"wifi\",\"note\":" + deep + "}}").toStdString());
    const ServerIdentity identity = ServerIdentity::fromInfoJson(info);
    EXPECT_EQ(identity.name, QString());
    EXPECT_EQ(identity.model, QStringLiteral("linux"));
    EXPECT_EQ(identity.link, LinkInfo::unknownLink());

    // Shallow structures keep their text form, as before.
    const ServerIdentity shallow = ServerIdentity::fromInfoJson(nlohmann::json::parse(R"({"name":[1,[2]],"link":{"kind":"ethernet"}})"));
    EXPECT_EQ(shallow.name, QStringLiteral("[1,[2]]"));
    EXPECT_EQ(shallow.link.kind, LinkKind::ethernet);
}
