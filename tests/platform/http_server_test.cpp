// The HTTP server's repeated bodies on the wire: the piece again and again up to the
// length, a short last piece, the declared length, from its memory file or from memory, and
// progress reported as it goes.
#include "platform/http_server.h"
#include "support/async.h"
#include "support/curl_runner.h"

#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;

TEST(HttpServer, RepeatedBodyGoesOutWholeWithItsLength)
{
    // Bodies up to the memory file's size go out from the file, longer ones (and those kept
    // off it) from the piece: the bytes are the same either way.
    QByteArray mebibyte(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < mebibyte.size(); ++i) mebibyte[i] = char((i * 7919) >> 3);
    const auto upTo = [](const QByteArray &piece, quint64 length) {
        return piece.repeated(qsizetype(length / quint64(piece.size())) + 1).left(qsizetype(length));
    };
    const struct {
        QByteArray piece;
        quint64 length;
        bool fromFile;
        QByteArray expected;
    } cases[] = {
        {"abc", 1, true, "a"},
        {"abc", 3, true, "abc"},
        {"abc", 10, true, "abcabcabca"},
        {"abc", 10, false, "abcabcabca"},
        {QByteArray(100'000, 'x'), 250'001, true, QByteArray(250'001, 'x')},
        {mebibyte, kPieceFileBytes, true, upTo(mebibyte, kPieceFileBytes)},
        {mebibyte, kPieceFileBytes + 5, true, upTo(mebibyte, kPieceFileBytes + 5)},
    };
    for (const auto &c : cases) {
        size_t progressCalls = 0;
        HttpServer server([&](const HttpRequestHead &) {
            HttpExchange exchange;
            exchange.onReplyPiece = [&](size_t) { ++progressCalls; };
            exchange.finish = [&](QByteArray) {
                HttpReply reply;
                reply.repeated = HttpRepeatedBody{c.piece, c.length, c.fromFile};
                return reply;
            };
            return exchange;
        });
        server.listen(0, QStringLiteral("127.0.0.1"));
        const CurlResult got = runTask(runCurl({QStringLiteral("http://127.0.0.1:%1/x").arg(server.port())}));
        EXPECT_EQ(got.status, 200) << c.length;
        EXPECT_TRUE(got.body == c.expected) << c.length << (c.fromFile ? " from the file" : " from memory");
        EXPECT_EQ(got.header("content-length"), QByteArray::number(c.length));
        EXPECT_TRUE(waitUntil([&] { return server.activeRequests() == 0; }, 2s));
        EXPECT_GE(progressCalls, 1u) << "a reply that went out whole is progress";
    }
}
