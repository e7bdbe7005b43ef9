#pragma once
// The family of failures that network operations raise. Each kind has a fixed text
// form (toString) for logs and the engine's error reports. The texts may be in the user's
// language (the system's error messages are translated), so code that tells failures apart
// looks at the codes they carry: the errno, the resolver's code, the HTTP library's result
// code, the HTTP status.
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
    // A host name the system's resolver could not look up; eaiCode is getaddrinfo's EAI_* result.
    static Error lookupFailed(Kind kind, const QString &name, int eaiCode)
    {
        Error e(kind, QStringLiteral("Failed host lookup: '%1'").arg(name));
        e.m_lookupCode = eaiCode;
        return e;
    }
    // A reply that came back with a status other than the one asked for.
    static Error refusedWithStatus(const QString &message, int httpStatus)
    {
        Error e(Kind::Generic, message);
        e.m_httpStatus = httpStatus;
        return e;
    }

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    std::optional<int> osErrorCode() const { return m_osErrorCode; }
    const QString &osErrorMessage() const { return m_osErrorMessage; }
    // The HTTP library's result code (a CURLcode) of a failed transfer.
    std::optional<int> curlCode() const { return m_curlCode; }
    void setCurlCode(int code) { m_curlCode = code; }
    // The status of a reply that made the operation fail.
    std::optional<int> httpStatus() const { return m_httpStatus; }
    // The resolver's result (getaddrinfo's EAI_* value) of a failed name look-up.
    std::optional<int> lookupCode() const { return m_lookupCode; }
    // The failure this one sums up ("download failed: {its text}"), so that it can still be
    // told apart by its codes; null for a failure of its own. The text form is unchanged.
    const std::exception_ptr &cause() const { return m_cause; }
    void setCause(std::exception_ptr cause) { m_cause = std::move(cause); }

    // The text form: the kind's prefix and the message, as listed above.
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_message;
    std::optional<int> m_osErrorCode;
    QString m_osErrorMessage;
    std::optional<int> m_curlCode;
    std::optional<int> m_httpStatus;
    std::optional<int> m_lookupCode;
    std::exception_ptr m_cause;
    std::string m_what;
};

// The text form of any caught exception: an Error's toString, otherwise what().
QString describeException(const std::exception_ptr &failure);

} // namespace norvalin
