#pragma once
// The bulk transfers of a throughput test on a plain socket of our own, under the event
// loop: a GET whose body the kernel discards as it arrives (recv with MSG_TRUNC, so no byte
// is copied to us) and a POST whose chunked body goes out from a memory file of framed
// chunks with sendfile (pages the kernel already holds, so no byte is copied from us).
// HTTP/1.1 is written and read here for exactly these two requests; everything else goes
// through HttpClient.
//
//   BulkConnection c;                                  // one keep-alive connection
//   BulkReplyHead head = co_await c.get(url, {}, 5s, trigger);
//   co_await c.discardBody([](qint64 n) { count(n); return true; }, 5s);
//
// Failures come out as the error family of core/errors.h: a connection's by its errno, a
// reply that breaks the protocol as kind HttpProtocol, an expired wait as kind Timeout, a
// fired abort trigger as "request aborted".
#include "platform/bulk_reply.h"
#include "platform/http_client.h"
#include "platform/memory_file.h"

#include <QByteArrayView>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

// A memory file holding a payload framed as chunks of chunked transfer coding, each
// "{size in hex}\r\n{data}\r\n", sent again and again as one endless chunked body.
class BulkUploadFile {
public:
    // payload is cut into chunks of chunkBytes (its size a multiple of it). Throws a socket
    // Error when the memory file cannot be made.
    static std::shared_ptr<const BulkUploadFile> make(QByteArrayView payload, qsizetype chunkBytes);

    int fd() const { return m_file->descriptor(); }
    qint64 size() const { return m_file->size(); }
    qint64 frameBytes() const { return m_prefixBytes + m_chunkBytes + 2; }
    // The data bytes (framing left out) among the first `sent` bytes of the endless body.
    qint64 payloadWithin(qint64 sent) const;

private:
    BulkUploadFile() = default;
    std::unique_ptr<MemoryFile> m_file;
    qint64 m_chunkBytes = 0;
    qint64 m_prefixBytes = 0;
};

// How an upload's body is paced: more() is asked before each send (false ends the body once
// the chunk in progress is whole), sent(n) hears of every n data bytes the socket took.
struct BulkBodyPace {
    std::function<bool()> more;
    std::function<void(qint64)> sent;
};

class BulkSocket;

class BulkConnection {
public:
    BulkConnection();
    ~BulkConnection();
    BulkConnection(const BulkConnection &) = delete;
    BulkConnection &operator=(const BulkConnection &) = delete;

    // Sends GET url (over the open connection when it goes to the same place and may be
    // kept) and gives the reply's head, all within limit. The body then goes by
    // discardBody() or readBody().
    QCoro::Task<BulkReplyHead> get(QUrl url, HttpHeaderList headers, std::chrono::milliseconds limit,
                                   std::shared_ptr<AbortTrigger> abort);
    // Sends POST url with a chunked body from file for as long as pace.more() says, then
    // gives the reply's head. A reply that comes while the body is still going ends the
    // body at once. No time limit of its own: the abort trigger bounds it.
    QCoro::Task<BulkReplyHead> post(QUrl url, HttpHeaderList headers, std::shared_ptr<const BulkUploadFile> file,
                                    BulkBodyPace pace, qint64 sendQueueBytes, std::shared_ptr<AbortTrigger> abort);

    // The body of the reply just read, discarded in the kernel: onPiece(n) hears of each
    // piece; false gives up the rest (the connection is closed). Each wait for a piece is at
    // most limit.
    QCoro::Task<void> discardBody(std::function<bool(qint64)> onPiece, std::chrono::milliseconds limit);
    // The same body kept, at most maxBytes of it (a longer one fails), within limit.
    QCoro::Task<QByteArray> readBody(qint64 maxBytes, std::chrono::milliseconds limit);

    // Closes the connection; the next request opens a new one.
    void close();

private:
    std::shared_ptr<BulkSocket> m_socket;
};

} // namespace norvalin
