#include "platform/bulk_reply.h"

#include <QList>
#include <limits>

namespace norvalin {

namespace {

// The index of the first line end at or after from, and its length (CRLF or a bare LF).
std::optional<std::pair<qsizetype, qsizetype>> lineEnd(QByteArrayView bytes, qsizetype from)
{
    const qsizetype lf = bytes.indexOf('\n', from);
    if (lf < 0) {
        return std::nullopt;
    }
    if (lf > from && bytes[lf - 1] == '\r') {
        return std::pair{lf - 1, qsizetype(2)};
    }
    return std::pair{lf, qsizetype(1)};
}

bool isDigits(QByteArrayView text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

BulkHeadReading malformed(QString problem)
{
    BulkHeadReading reading;
    reading.state = BulkParse::malformed;
    reading.problem = std::move(problem);
    return reading;
}

// "HTTP/1.1 200 OK": the status, and whether the version keeps connections by default.
std::optional<std::pair<int, bool>> statusLine(QByteArrayView line)
{
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line[8] != ' ') {
        return std::nullopt;
    }
    const char minor = line[7];
    if (minor != '0' && minor != '1') {
        return std::nullopt;
    }
    const QByteArrayView code = line.sliced(9, 3);
    if (!isDigits(code) || code[0] == '0' || (line.size() > 12 && line[12] != ' ')) {
        return std::nullopt;
    }
    return std::pair{(code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0'), minor == '1'};
}

bool headerIs(QByteArrayView name, QByteArrayView wanted) { return name.compare(wanted, Qt::CaseInsensitive) == 0; }

} // namespace

BulkHeadReading readBulkReplyHead(QByteArrayView bytes)
{
    const auto first = lineEnd(bytes, 0);
    if (!first) {
        return bytes.size() > kBulkMaxHeadBytes ? malformed(QStringLiteral("reply head too long")) : BulkHeadReading{};
    }
    const auto status = statusLine(bytes.first(first->first));
    if (!status) {
        return malformed(QStringLiteral("not an HTTP/1.x status line"));
    }
    BulkHeadReading reading;
    reading.head.status = status->first;
    reading.head.keepAlive = status->second;
    qsizetype at = first->first + first->second;
    for (;;) {
        const auto end = lineEnd(bytes, at);
        if (!end) {
            return bytes.size() > kBulkMaxHeadBytes ? malformed(QStringLiteral("reply head too long")) : BulkHeadReading{};
        }
        if (end->first + end->second > kBulkMaxHeadBytes) {
            return malformed(QStringLiteral("reply head too long"));
        }
        const QByteArrayView line = bytes.sliced(at, end->first - at);
        at = end->first + end->second;
        if (line.isEmpty()) {
            break;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line[0] == ' ' || line[0] == '\t') {
            return malformed(QStringLiteral("malformed header line"));
        }
        const QByteArray name = line.first(colon).trimmed().toByteArray();
        const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
        if (name.size() != colon) {
            return malformed(QStringLiteral("malformed header line"));
        }
        if (headerIs(name, "content-length")) {
            bool ok = isDigits(value) && value.size() <= 18;
            const qint64 length = ok ? value.toLongLong(&ok) : 0;
            if (!ok || (reading.head.contentLength && *reading.head.contentLength != length)) {
                return malformed(QStringLiteral("bad content-length"));
            }
            reading.head.contentLength = length;
        } else if (headerIs(name, "transfer-encoding")) {
            const QByteArray last = value.split(',').last().trimmed();
            reading.head.chunked = headerIs(last, "chunked");
            if (!reading.head.chunked) {
                return malformed(QStringLiteral("unsupported transfer-encoding"));
            }
        } else if (headerIs(name, "connection")) {
            for (const QByteArray &token : value.split(',')) {
                if (headerIs(token.trimmed(), "close")) {
                    reading.head.keepAlive = false;
                } else if (headerIs(token.trimmed(), "keep-alive")) {
                    reading.head.keepAlive = true;
                }
            }
        }
        reading.head.headers.emplace_back(name, value);
    }
    if (reading.head.chunked) {
        // A chunked body's own framing decides where it ends.
        reading.head.contentLength.reset();
    }
    reading.state = BulkParse::complete;
    reading.headBytes = at;
    return reading;
}

BulkChunkLine readBulkChunkLine(QByteArrayView bytes)
{
    BulkChunkLine line;
    const auto end = lineEnd(bytes, 0);
    if (!end) {
        if (bytes.size() > kBulkMaxHeadBytes) {
            line.state = BulkParse::malformed;
        }
        return line;
    }
    QByteArrayView text = bytes.first(end->first);
    if (const qsizetype semicolon = text.indexOf(';'); semicolon >= 0) {
        text = text.first(semicolon);
    }
    text = text.trimmed();
    qint64 size = 0;
    bool any = false;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0 || size > (std::numeric_limits<qint64>::max() >> 4)) {
            line.state = BulkParse::malformed;
            return line;
        }
        size = size * 16 + digit;
        any = true;
    }
    line.state = any ? BulkParse::complete : BulkParse::malformed;
    line.size = size;
    line.lineBytes = end->first + end->second;
    return line;
}

BulkChunkLine readBulkTrailer(QByteArrayView bytes)
{
    BulkChunkLine trailer;
    qsizetype at = 0;
    for (;;) {
        const auto end = lineEnd(bytes, at);
        if (!end) {
            if (bytes.size() > kBulkMaxHeadBytes) {
                trailer.state = BulkParse::malformed;
            }
            return trailer;
        }
        const bool empty = end->first == at;
        at = end->first + end->second;
        if (empty) {
            trailer.state = BulkParse::complete;
            trailer.lineBytes = at;
            return trailer;
        }
    }
}

} // namespace norvalin
