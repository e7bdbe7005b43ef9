#pragma once
// The service's trace: which of its locations answered and which public address it saw.
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

class HttpClient;

struct CloudflareTrace {
    std::optional<QString> ip;   // the public address the service saw
    std::optional<QString> colo; // the code of the location that answered

    // "CloudflareTrace(ip: {ip}, colo: {colo})"
    QString toString() const;
    bool operator==(const CloudflareTrace &) const = default;
};

inline constexpr std::chrono::milliseconds kTraceLimit{5000};
// A trace is a few hundred bytes; a longer reply is not one.
inline constexpr qint64 kLargestTraceBytes = 64 * 1024;

// base + "/cdn-cgi/trace"; base as for CloudflareEndpoints.
QUrl cloudflareTraceUri(const QString &baseUrl);

// "key=value" lines; nothing when no line holds a pair.
std::optional<CloudflareTrace> parseCloudflareTrace(const QString &body);

// Asks the service within 5 seconds. Never fails: nothing on any failure or another status
// than 200. Parameters by value: the call outlives its caller's locals.
QCoro::Task<std::optional<CloudflareTrace>> fetchCloudflareTrace(HttpClient *client, QString baseUrl);

} // namespace norvalin
