#include "core/errors.h"
#include "core/friendly_errors.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

Error client(const char *message) { return Error(Error::Kind::HttpClient, QString::fromUtf8(message)); }

} // namespace

TEST(FriendlyErrors, ConstructedFailures)
{
    struct Case {
        const char *what;
        Error failure;
        const char *sentence;
    };
    const Case cases[] = {
        {"time-out, whatever its message", Error::timeout(QStringLiteral("Connection refused")), kA},
        {"time-out without message", Error::timeout(QString()), kA},
        {"refused", client("Connection refused by 192.168.1.4"), kB},
        {"refused, other platform's code", client("connect failed, errno = 61"), kB},
        {"timed out", client("Connection timed out"), kA},
        {"timeout word", client("Operation TIMEOUT after 3000 ms"), kA},
        {"refused wins over timed out", client("connection refused (timed out)"), kB},
        {"software abort, any case", client("Software caused connection abort"), kE},
        {"socket error through its built text",
         Error::socket(QStringLiteral("Connect failed"), 113, QStringLiteral("No route to host")), kC},
        {"socket: unreachable network",
         Error::socket(QStringLiteral("Connect failed"), 101, QStringLiteral("Network is unreachable")), kC},
        {"socket without OS error", Error(Error::Kind::Socket, QStringLiteral("Broken pipe")), kE},
        {"socket errno text only decides",
         Error::socket(QStringLiteral("Write failed"), 32, QStringLiteral("Broken pipe")), kE},
        {"name lookup", client("Failed host lookup: 'printer.local'"), kD},
        {"name lookup, glibc words", client("Could not resolve host: nas (Name or service not known)"), kD},
        {"reset", client("Connection reset by peer"), kE},
        {"closed", client("Connection closed before full header was received"), kE},
        {"permission", Error::socket(QStringLiteral("Connect failed"), 1, QStringLiteral("Operation not permitted")), kF},
        {"permission denied", client("Permission denied"), kF},
        {"tls with no known words", Error(Error::Kind::Tls, QStringLiteral("CERTIFICATE_VERIFY_FAILED")), kG},
        {"tls with known words", Error(Error::Kind::Tls, QStringLiteral("Connection reset during handshake")), kE},
        {"http protocol, no known words", Error(Error::Kind::HttpProtocol, QStringLiteral("Invalid header")), kH},
        {"client, no known words", client("Something odd"), kH},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(friendlyErrorMessage(c.failure).toStdString(), c.sentence) << c.what;
        // The same answer through the forms that controllers catch.
        EXPECT_EQ(friendlyErrorMessage(std::make_exception_ptr(c.failure)).toStdString(), c.sentence) << c.what;
    }
}

TEST(FriendlyErrors, FailuresWithoutWordsKeepTheirOwnText)
{
    struct Case {
        std::exception_ptr failure;
        const char *text;
    };
    const Case cases[] = {
        {std::make_exception_ptr(Error::generic(QStringLiteral("Server responded 409"))), "Exception: Server responded 409"},
        // A generic failure is not matched by its words, only shown.
        {std::make_exception_ptr(Error::generic(QStringLiteral("Connection refused"))), "Exception: Connection refused"},
        {std::make_exception_ptr(Error::state(QStringLiteral("PingMonitor runs one session; construct a new one."))),
         "Bad state: PingMonitor runs one session; construct a new one."},
        {std::make_exception_ptr(Error(Error::Kind::HttpClient, QString())), "ClientException: "},
        {std::make_exception_ptr(std::runtime_error("bad reply")), "bad reply"},
        // Never empty.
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
