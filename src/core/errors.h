#pragma once
// The family of failures that network operations raise. Each kind has a fixed text
// form (toString) so that logs, the engine's error reports and friendlyErrorMessage all
// see the same words.
#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace norvalin {

class Error : public std::exception {
public:
    enum class Kind {
        Generic,      // "Exception: {message}"
        Timeout,      // "TimeoutException: {message}"
        Socket,       // "SocketException: {message} (OS Error: {os message}, errno = {code})"
        HttpClient,   // "ClientException: {message}"
        Tls,          // "HandshakeException: {message}"
        HttpProtocol, // "HttpException: {message}"
        State,        // "Bad state: {message}"
    };

    Error(Kind kind, QString message, std::optional<int> osErrorCode = std::nullopt,
          QString osErrorMessage = {});

    static Error generic(const QString &message) { return Error(Kind::Generic, message); }
    static Error timeout(const QString &message) { return Error(Kind::Timeout, message); }
    static Error state(const QString &message) { return Error(Kind::State, message); }
    static Error socket(const QString &message, int osErrorCode, const QString &osErrorMessage)
    {
        return Error(Kind::Socket, message, osErrorCode, osErrorMessage);
    }
    // A socket error for errno, with the system's own message for it.
    static Error fromErrno(const QString &message, int err);

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    std::optional<int> osErrorCode() const { return m_osErrorCode; }
    const QString &osErrorMessage() const { return m_osErrorMessage; }

    // The text form: the kind's prefix and the message, as listed above.
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_message;
    std::optional<int> m_osErrorCode;
    QString m_osErrorMessage;
    std::string m_what;
};

// The text form of any caught exception: an Error's toString, otherwise what().
QString describeException(const std::exception_ptr &failure);

} // namespace norvalin
