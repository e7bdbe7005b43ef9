// The HTTP server's repeated bodies on the wire: the piece again and again up to the
// length, a short last piece, the declared length, and progress reported as it goes.
#include "platform/http_server.h"
#include "support/async.h"
#include "support/curl_runner.h"

#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

TEST(HttpServer, RepeatedBodyGoesOutWholeWithItsLength)
{
    const struct {
        QByteArray piece;
        quint64 length;
        QByteArray expected;
    } cases[] = {
        {"abc", 1, "a"},
        {"abc", 3, "abc"},
        {"abc", 10, "abcabcabca"},
        {QByteArray(100'000, 'x'), 250'001, QByteArray(250'001, 'x')},
    };
    for (const auto &c : cases) {
        size_t progressCalls = 0;
        HttpServer server([&](const HttpRequestHead &) {
            HttpExchange exchange;
            exchange.onReplyPiece = [&](size_t) { ++progressCalls; };
            exchange.finish = [&](QByteArray) {
                HttpReply reply;
                reply.repeated = HttpRepeatedBody{c.piece, c.length};
                return reply;
            };
            return exchange;
        });
        server.listen(0, QStringLiteral("127.0.0.1"));
        const CurlResult got = runTask(runCurl({QStringLiteral("http://127.0.0.1:%1/x").arg(server.port())}));
        EXPECT_EQ(got.status, 200) << c.length;
        EXPECT_EQ(got.body, c.expected) << c.length;
        EXPECT_EQ(got.header("content-length"), QByteArray::number(c.length));
        EXPECT_TRUE(waitUntil([&] { return server.activeRequests() == 0; }, 2s));
        EXPECT_GE(progressCalls, 1u) << "a reply that went out whole is progress";
    }
}
