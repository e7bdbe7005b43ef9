#pragma once
// Runs the curl command line as a real HTTP client while the event loop keeps turning,
// and splits its output into status, headers and body.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace norvalin::test {

struct CurlResult {
    int exitCode = -1;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, in order
    QByteArray body;
    QByteArray stderrText;

    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// `curl -sS -i ARGS...`; the last response's head is the one parsed.
QCoro::Task<CurlResult> runCurl(QStringList args, std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace norvalin::test
