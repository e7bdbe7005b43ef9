#include "core/errors.h"

#include <cstring>

namespace norvalin {

Error::Error(Kind kind, QString message, std::optional<int> osErrorCode, QString osErrorMessage)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_osErrorCode(osErrorCode)
    , m_osErrorMessage(std::move(osErrorMessage))
{
    m_what = toString().toStdString();
}

Error Error::fromErrno(const QString &message, int err)
{
    return socket(message, err, QString::fromLocal8Bit(std::strerror(err)));
}

QString Error::toString() const
{
    switch (m_kind) {
    case Kind::Generic:
        return QStringLiteral("Exception: ") + m_message;
    case Kind::Timeout:
        return QStringLiteral("TimeoutException: ") + m_message;
    case Kind::Socket: {
        QString text = QStringLiteral("SocketException: ") + m_message;
        if (m_osErrorCode) {
            text += QStringLiteral(" (OS Error: %1, errno = %2)").arg(m_osErrorMessage).arg(*m_osErrorCode);
        }
        return text;
    }
    case Kind::HttpClient:
        return QStringLiteral("ClientException: ") + m_message;
    case Kind::Tls:
        return QStringLiteral("HandshakeException: ") + m_message;
    case Kind::HttpProtocol:
        return QStringLiteral("HttpException: ") + m_message;
    case Kind::State:
        return QStringLiteral("Bad state: ") + m_message;
    }
    return m_message;
}

QString describeException(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace norvalin
