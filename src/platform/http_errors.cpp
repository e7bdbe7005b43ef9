#include "platform/http_errors.h"

namespace norvalin {

namespace {

QString detailOr(QByteArrayView detail, CURLcode code)
{
    QString text = QString::fromUtf8(detail).trimmed();
    return text.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : text;
}

QString endpoint(const QUrl &url)
{
    const int port = url.port(url.scheme() == QStringLiteral("https") ? 443 : 80);
    return QStringLiteral("address = %1, port = %2").arg(url.host()).arg(port);
}

bool isTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

Error describeCurlFailure(CURLcode code, QByteArrayView detail, int err, const QUrl &url)
{
    using Kind = Error::Kind;
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        if (err != 0) {
            return Error::fromErrno(QStringLiteral("Connection failed (%1)").arg(endpoint(url)), err);
        }
        return Error(Kind::Socket, QStringLiteral("Connection failed (%1): %2").arg(endpoint(url), detailOr(detail, code)));
    case CURLE_COULDNT_RESOLVE_HOST:
        // Told apart by its result code (see isNameLookupFailure), not by these words.
        return Error(Kind::Socket, QStringLiteral("Failed host lookup: '%1'").arg(url.host()));
    case CURLE_OPERATION_TIMEDOUT:
        return Error::timeout(detailOr(detail, code));
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: {
        const QString what = code == CURLE_RECV_ERROR ? QStringLiteral("Receive failed") : QStringLiteral("Send failed");
        if (err != 0) {
            return Error::fromErrno(QStringLiteral("%1 (%2)").arg(what, endpoint(url)), err);
        }
        return Error(Kind::HttpClient, QStringLiteral("Connection closed: %1: %2").arg(what, detailOr(detail, code)));
    }
    case CURLE_PARTIAL_FILE:
        return Error(Kind::HttpClient, QStringLiteral("Connection closed while receiving data"));
    case CURLE_GOT_NOTHING:
        return Error(Kind::HttpClient, QStringLiteral("Connection closed before full header was received"));
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return Error(Kind::HttpProtocol, QStringLiteral("Invalid response: %1").arg(detailOr(detail, code)));
    case CURLE_URL_MALFORMAT:
        return Error(Kind::HttpClient, QStringLiteral("Invalid URL: %1").arg(detailOr(detail, code)));
    default:
        break;
    }
    const std::optional<int> osError = err != 0 ? std::optional<int>(err) : std::nullopt;
    if (isTlsFailure(code)) {
        return Error(Kind::Tls, detailOr(detail, code), osError);
    }
    return Error(Kind::HttpClient, detailOr(detail, code), osError);
}

} // namespace

Error curlError(CURLcode code, QByteArrayView detail, long osErrno, const QUrl &url)
{
    // The codes travel with the error: its texts may be in the user's language.
    Error error = describeCurlFailure(code, detail, int(osErrno), url);
    error.setCurlCode(int(code));
    return error;
}

} // namespace norvalin
