#pragma once
// A POST whose body is produced while it is sent, with no declared length (so it goes
// out with chunked transfer coding), and an abort trigger that makes the HTTP client
// abort it in flight.
#include "platform/http_client.h"

#include <QUrl>
#include <memory>

namespace norvalin {

class MeteredUploadRequest {
public:
    MeteredUploadRequest(QUrl url, BodySource body, std::shared_ptr<AbortTrigger> abortTrigger);

    static QByteArray method() { return QByteArrayLiteral("POST"); }
    const QUrl &url() const { return m_url; }
    const std::shared_ptr<AbortTrigger> &abortTrigger() const { return m_abortTrigger; }
    bool isFinalized() const { return m_finalized; }

    // Hands the request, with its body unchanged, to the HTTP client. Once only: a
    // second call fails with a state error.
    HttpRequest finalize();

private:
    QUrl m_url;
    BodySource m_body;
    std::shared_ptr<AbortTrigger> m_abortTrigger;
    bool m_finalized = false;
};

} // namespace norvalin
