#include "measure/metered_upload_request.h"

namespace norvalin {

MeteredUploadRequest::MeteredUploadRequest(QUrl url, BodySource body, std::shared_ptr<AbortTrigger> abortTrigger)
    : m_url(std::move(url)), m_body(std::move(body)), m_abortTrigger(std::move(abortTrigger))
{
}

HttpRequest MeteredUploadRequest::finalize()
{
    if (m_finalized) {
        throw Error::state(QStringLiteral("Can't finalize a finalized Request."));
    }
    m_finalized = true;
    HttpRequest request;
    request.method = method();
    request.url = m_url;
    request.bodySource = std::move(m_body);
    request.abortTrigger = m_abortTrigger;
    return request;
}

} // namespace norvalin
