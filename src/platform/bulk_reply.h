#pragma once
// Reading the replies of the bulk transfers (platform/bulk_transfer): the head of an
// HTTP/1.1 reply and the framing lines of a chunked body, from bytes as they came off the
// socket. Pure functions of their input, so the fuzz target and the table test reach them
// without a network.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace norvalin {

// The longest reply head accepted; a longer one is malformed.
inline constexpr qsizetype kBulkMaxHeadBytes = 16 * 1024;

struct BulkReplyHead {
    int status = 0;
    std::vector<std::pair<QByteArray, QByteArray>> headers; // names as sent, values trimmed
    std::optional<qint64> contentLength;
    bool chunked = false;     // Transfer-Encoding ends with "chunked"
    bool keepAlive = true;    // false when the server said "Connection: close" (or spoke HTTP/1.0)
};

enum class BulkParse { incomplete, complete, malformed };

struct BulkHeadReading {
    BulkParse state = BulkParse::incomplete;
    qsizetype headBytes = 0; // the head's length with its empty line, when complete
    BulkReplyHead head;
    QString problem;         // what was wrong, when malformed
};

// Reads the head at the start of bytes. Incomplete while its empty line has not arrived
// (and the head is still within kBulkMaxHeadBytes).
BulkHeadReading readBulkReplyHead(QByteArrayView bytes);

struct BulkChunkLine {
    BulkParse state = BulkParse::incomplete;
    qsizetype lineBytes = 0; // the size line with its line end, when complete
    qint64 size = 0;         // the chunk's data bytes; 0 is the last chunk
};

// Reads a chunk-size line ("1a2b;ext\r\n") at the start of bytes.
BulkChunkLine readBulkChunkLine(QByteArrayView bytes);

// Where the end of a chunked body's trailer lies: the bytes up to and including the empty
// line that ends the body, once it is in bytes (which start just after the last chunk's
// size line); incomplete otherwise, malformed past kBulkMaxHeadBytes.
BulkChunkLine readBulkTrailer(QByteArrayView bytes);

} // namespace norvalin
