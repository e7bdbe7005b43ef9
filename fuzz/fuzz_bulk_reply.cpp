// A reply as the bulk transfers read it off the socket: the head, then a chunked body's
// size lines and trailer, from any bytes.
#include "fuzz_check.h"
#include "platform/bulk_reply.h"

using namespace norvalin;

namespace {

// What was read of a complete piece does not depend on the bytes after it, and its own
// bytes alone read the same.
void checkHead(QByteArrayView bytes, const BulkHeadReading &reading)
{
    FUZZ_CHECK(reading.headBytes > 0 && reading.headBytes <= bytes.size());
    FUZZ_CHECK(reading.headBytes <= kBulkMaxHeadBytes);
    FUZZ_CHECK(reading.head.status >= 100 && reading.head.status <= 999);
    FUZZ_CHECK(!reading.head.contentLength || *reading.head.contentLength >= 0);
    FUZZ_CHECK(!(reading.head.chunked && reading.head.contentLength));
    const BulkHeadReading alone = readBulkReplyHead(bytes.first(reading.headBytes));
    FUZZ_CHECK(alone.state == BulkParse::complete && alone.headBytes == reading.headBytes);
    FUZZ_CHECK(alone.head.status == reading.head.status && alone.head.contentLength == reading.head.contentLength);
    QByteArray more = bytes.toByteArray() + "HTTP/1.1 200 OK\r\n";
    FUZZ_CHECK(readBulkReplyHead(more).headBytes == reading.headBytes);
}

void checkLine(QByteArrayView bytes, const BulkChunkLine &line)
{
    FUZZ_CHECK(line.lineBytes > 0 && line.lineBytes <= bytes.size());
    FUZZ_CHECK(line.size >= 0);
    FUZZ_CHECK(bytes[line.lineBytes - 1] == '\n');
}

// Walks a chunked body as the connection does; data that is not there ends the walk.
void walkChunks(QByteArrayView body)
{
    for (int guard = 0; guard < 10000; ++guard) {
        const BulkChunkLine line = readBulkChunkLine(body);
        if (line.state != BulkParse::complete) {
            return;
        }
        checkLine(body, line);
        body = body.sliced(line.lineBytes);
        if (line.size == 0) {
            const BulkChunkLine trailer = readBulkTrailer(body);
            if (trailer.state == BulkParse::complete) {
                checkLine(body, trailer);
            }
            return;
        }
        if (line.size > body.size()) {
            return;
        }
        body = body.sliced(qsizetype(line.size));
        if (body.startsWith("\r\n")) {
            body = body.sliced(2);
        } else {
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const BulkHeadReading reading = readBulkReplyHead(bytes);
    if (reading.state == BulkParse::malformed) {
        FUZZ_CHECK(!reading.problem.isEmpty());
    }
    if (reading.state == BulkParse::incomplete) {
        FUZZ_CHECK(bytes.size() <= kBulkMaxHeadBytes);
    }
    if (reading.state == BulkParse::complete) {
        checkHead(bytes, reading);
        walkChunks(bytes.sliced(reading.headBytes));
    } else {
        walkChunks(bytes); // the same bytes as a body of their own
    }
    return 0;
}
