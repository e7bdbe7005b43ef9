#include "core/errors.h"
#include "core/friendly_errors.h"
#include "support/german_messages.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace norvalin;

namespace {

const char *const kA = "The other device stopped responding. It may have left the network, gone to sleep, or had "
                       "Norvalin closed. Try again once it is back.";
const char *const kB = "Nothing answered at that address. Check the other device is still on its Start Server "
                       "screen, and that both devices are on the same Wi-Fi.";
const char *const kC = "That address is not reachable from this network. The two devices are probably on different "
                       "networks \u2014 check they are on the same Wi-Fi, and that it is not a guest network (those "
                       "usually block device-to-device traffic).";
const char *const kD = "That name could not be looked up. Try the other device's IP address instead of its name.";
const char *const kE = "The connection dropped part-way through. This usually means Wi-Fi wobbled or the other device "
                       "closed Norvalin. Run the test again.";
const char *const kF = "This device blocked the connection. Check Norvalin is allowed to use the local network in your "
                       "system settings, then try again.";
const char *const kG = "The secure connection could not be established. Try again, and check the date and time on "
                       "this device are correct.";
const char *const kH = "The connection failed. Check both devices are on the same Wi-Fi and that Norvalin is still "
                       "running on the other one, then try again.";

const char *const kBusy = "The other device is busy running a speed test with someone else. Wait until that test "
                          "has finished, then try again.";

Error client(const char *message) { return Error(Error::Kind::HttpClient, QString::fromUtf8(message)); }

// A failure as the HTTP client reports it: its kind, its text and curl's code.
Error transfer(Error::Kind kind, const char *message, CURLcode code, std::optional<int> osError = std::nullopt)
{
    Error e(kind, QString::fromUtf8(message), osError);
    e.setCurlCode(int(code));
    return e;
}

// A failure that sums another one up, as a test phase reports the last request's failure.
Error summing(const char *message, const Error &cause)
{
    Error e = Error::generic(QString::fromUtf8(message));
    e.setCause(std::make_exception_ptr(cause));
    return e;
}

struct Case {
    const char *what;
    Error failure;
    const char *sentence;
};

// Built afresh for each locale: the system's messages in the failures are those of the
// locale in force.
std::vector<Case> classifiedFailures()
{
    const QString connect = QStringLiteral("Connection failed");
    return {
        {"time-out, whatever its message", Error::timeout(QStringLiteral("Connection refused")), kA},
        {"time-out without message", Error::timeout(QString()), kA},
        {"refused", Error::fromErrno(connect, ECONNREFUSED), kB},
        {"timed out", Error::fromErrno(connect, ETIMEDOUT), kA},
        {"no route", Error::fromErrno(connect, EHOSTUNREACH), kC},
        {"unreachable network", Error::fromErrno(connect, ENETUNREACH), kC},
        {"network down", Error::fromErrno(connect, ENETDOWN), kC},
        {"reset", Error::fromErrno(QStringLiteral("Receive failed"), ECONNRESET), kE},
        {"broken pipe", Error::fromErrno(QStringLiteral("Send failed"), EPIPE), kE},
        {"software abort", Error::fromErrno(connect, ECONNABORTED), kE},
        {"permission denied", Error::fromErrno(connect, EACCES), kF},
        {"not permitted", Error::fromErrno(connect, EPERM), kF},
        // 61 is ENODATA here, whatever another system means by it.
        {"another system's refusal code", Error::fromErrno(connect, 61), kH},
        {"name lookup", transfer(Error::Kind::Socket, "Failed host lookup: 'nas'", CURLE_COULDNT_RESOLVE_HOST), kD},
        {"resolver's code", Error::lookupFailed(Error::Kind::Generic, QStringLiteral("nas"), EAI_NONAME), kD},
        {"resolver's temporary failure", Error::lookupFailed(Error::Kind::Generic, QStringLiteral("nas"), EAI_AGAIN), kD},
        {"closed mid-body", transfer(Error::Kind::HttpClient, "Connection closed while receiving data", CURLE_PARTIAL_FILE), kE},
        {"nothing came back", transfer(Error::Kind::HttpClient, "x", CURLE_GOT_NOTHING), kE},
        {"receive failed without errno", transfer(Error::Kind::HttpClient, "x", CURLE_RECV_ERROR), kE},
        {"tls, its code alone", transfer(Error::Kind::Tls, "x", CURLE_PEER_FAILED_VERIFICATION), kG},
        {"tls, reset during the handshake", transfer(Error::Kind::Tls, "x", CURLE_SSL_CONNECT_ERROR, ECONNRESET), kE},
        {"http protocol", transfer(Error::Kind::HttpProtocol, "Invalid response", CURLE_WEIRD_SERVER_REPLY), kH},
        {"busy server", Error::refusedWithStatus(QStringLiteral("Server responded 409"), 409), kBusy},
        // A phase's failure is worded by the request failure it sums up.
        {"phase failed on a refusal", summing("download failed: ...", Error::fromErrno(connect, ECONNREFUSED)), kB},
        {"phase failed on a busy reply",
         summing("upload failed: ...", Error::refusedWithStatus(QStringLiteral("upload returned HTTP 409"), 409)), kBusy},
        {"phase failed on a time-out", summing("download failed: ...", Error::timeout(QStringLiteral("x"))), kA},
        {"phase failed on a closed connection, two deep",
         summing("upload failed: ...", summing("x", transfer(Error::Kind::HttpClient, "x", CURLE_GOT_NOTHING))), kE},
        {"phase failed on a connection failure without a code",
         summing("download failed: ...", Error(Error::Kind::Socket, QStringLiteral("x"))), kH},
        // Words decide nothing.
        {"client words without a code", client("Connection refused by 192.168.1.4"), kH},
        {"socket words without a code", Error(Error::Kind::Socket, QStringLiteral("Broken pipe")), kH},
        {"tls words without a code", Error(Error::Kind::Tls, QStringLiteral("Connection reset during handshake")), kG},
    };
}

} // namespace

TEST(FriendlyErrors, ByTheirCodes)
{
    for (const Case &c : classifiedFailures()) {
        EXPECT_EQ(friendlyErrorMessage(c.failure).toStdString(), c.sentence) << c.what;
        // The same answer through the forms that controllers catch.
        EXPECT_EQ(friendlyErrorMessage(std::make_exception_ptr(c.failure)).toStdString(), c.sentence) << c.what;
    }
}

TEST(FriendlyErrors, TheSameUnderAGermanLocale)
{
    norvalin::test::GermanMessages german;
    if (!german.unavailable().empty()) GTEST_SKIP() << german.unavailable();
    // The failures now carry the system's German words, as on a German user's machine.
    EXPECT_EQ(Error::fromErrno(QStringLiteral("Connection failed"), EACCES).osErrorMessage(),
              QStringLiteral("Keine Berechtigung"));
    for (const Case &c : classifiedFailures()) {
        EXPECT_EQ(friendlyErrorMessage(c.failure).toStdString(), c.sentence)
            << c.what << ": " << c.failure.toString().toStdString();
    }
}

TEST(FriendlyErrors, FailuresWithoutACodeKeepTheirOwnText)
{
    struct Case {
        std::exception_ptr failure;
        const char *text;
    };
    const Case cases[] = {
        {std::make_exception_ptr(Error::refusedWithStatus(QStringLiteral("Server responded 503"), 503)),
         "Exception: Server responded 503"},
        {std::make_exception_ptr(Error::generic(QStringLiteral("Server responded 409"))), "Exception: Server responded 409"},
        {std::make_exception_ptr(Error::generic(QStringLiteral("Connection refused"))), "Exception: Connection refused"},
        {std::make_exception_ptr(Error::state(QStringLiteral("PingMonitor runs one session; construct a new one."))),
         "Bad state: PingMonitor runs one session; construct a new one."},
        {std::make_exception_ptr(std::runtime_error("bad reply")), "bad reply"},
        // A summary of a failure without codes keeps the summary's text.
        {std::make_exception_ptr(summing("upload failed: Exception: upload returned HTTP 500",
                                         Error::refusedWithStatus(QStringLiteral("upload returned HTTP 500"), 500))),
         "Exception: upload failed: Exception: upload returned HTTP 500"},
        // Never empty.
        {std::make_exception_ptr(Error(Error::Kind::HttpClient, QString())), kH},
        {std::make_exception_ptr(std::runtime_error("")), kH},
        {std::make_exception_ptr(42), kH},
        {std::exception_ptr(), kH},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(friendlyErrorMessage(c.failure).toStdString(), c.text);
    }
}

// Failures that this machine's own sockets raise over loopback, worded with the system's
// own error texts.
namespace {

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { if (fd >= 0) ::close(fd); }
};

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

uint16_t boundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
}

// A connection whose peer has just reset it.
std::unique_ptr<Fd> resetConnection()
{
    Fd listener(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in any = loopback(0);
    if (::bind(listener.fd, reinterpret_cast<sockaddr *>(&any), sizeof any) != 0 || ::listen(listener.fd, 1) != 0) return nullptr;
    auto client = std::make_unique<Fd>(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in to = loopback(boundPort(listener.fd));
    if (::connect(client->fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) return nullptr;
    Fd accepted(::accept(listener.fd, nullptr, nullptr));
    const linger abortive{1, 0};
    setsockopt(accepted.fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    return client; // `accepted` closes here and sends a reset
}

} // namespace

TEST(FriendlyErrors, RealLoopbackSocketFailures)
{
    // Refused: a port that was just free and that nothing listens on.
    int refused = 0;
    {
        Fd probe(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in any = loopback(0);
        ASSERT_EQ(::bind(probe.fd, reinterpret_cast<sockaddr *>(&any), sizeof any), 0);
        const uint16_t port = boundPort(probe.fd);
        ::close(probe.fd);
        probe.fd = -1;
        Fd client(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in to = loopback(port);
        ASSERT_NE(::connect(client.fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
        refused = errno;
    }
    EXPECT_EQ(friendlyErrorMessage(Error::fromErrno(QStringLiteral("Connection failed"), refused)).toStdString(), kB);

    // Reset by the peer, then a write into the dead connection.
    auto client = resetConnection();
    ASSERT_TRUE(client);
    char byte = 0;
    ASSERT_LT(::recv(client->fd, &byte, 1, 0), 0);
    const int reset = errno;
    EXPECT_EQ(friendlyErrorMessage(Error::fromErrno(QStringLiteral("Receive failed"), reset)).toStdString(), kE)
        << std::strerror(reset);
    ASSERT_LT(::send(client->fd, &byte, 1, MSG_NOSIGNAL), 0);
    const int pipe = errno;
    EXPECT_EQ(friendlyErrorMessage(Error::fromErrno(QStringLiteral("Send failed"), pipe)).toStdString(), kE)
        << std::strerror(pipe);
}

TEST(FriendlyErrors, NameLookupFailuresAreToldByTheirCodes)
{
    const auto resolver = [](int code) { return Error::lookupFailed(Error::Kind::Generic, QStringLiteral("nas"), code); };
    struct Case {
        const char *what;
        Error failure;
        bool lookup;
    };
    const Case cases[] = {
        {"EAI_NONAME", resolver(EAI_NONAME), true},
        {"EAI_AGAIN", resolver(EAI_AGAIN), true},
        {"EAI_FAIL", resolver(EAI_FAIL), true},
        {"curl: host", transfer(Error::Kind::Socket, "Failed host lookup: 'nas'", CURLE_COULDNT_RESOLVE_HOST), true},
        {"curl: proxy", transfer(Error::Kind::HttpClient, "x", CURLE_COULDNT_RESOLVE_PROXY), true},
        {"curl: refused", transfer(Error::Kind::Socket, "x", CURLE_COULDNT_CONNECT, ECONNREFUSED), false},
        {"refused socket", Error::fromErrno(QStringLiteral("Connection failed"), ECONNREFUSED), false},
        {"the words alone", Error::generic(QStringLiteral("Failed host lookup: 'nas'")), false},
        {"the resolver's words alone", Error(Error::Kind::Socket, QStringLiteral("Name or service not known")), false},
        {"a time-out of the look-up", Error::timeout(QStringLiteral("host lookup of 'nas' timed out")), false},
    };
    for (const Case &c : cases) EXPECT_EQ(isNameLookupFailure(c.failure), c.lookup) << c.what;
    // The resolver's failure keeps the text the rest of the application prints.
    EXPECT_EQ(resolver(EAI_NONAME).toString(), QStringLiteral("Exception: Failed host lookup: 'nas'"));
}
