#pragma once
// What the internet test sends to the speed-test service and reads back from its replies:
// the request addresses and headers, the size of each download request, and the service's
// view of the TCP connection from its "server-timing" header. Nothing here keeps state.
#include "platform/http_client.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace norvalin {

// The service's own figures for the connection that carried a reply.
struct CfL4Info {
    std::optional<double> minRtt; // milliseconds
    std::optional<double> rtt;    // milliseconds, smoothed
    std::optional<qint64> sent;
    std::optional<qint64> lost;
    std::optional<qint64> retrans;

    // "CfL4Info(minRtt: {minRtt}ms, rtt: {rtt}ms, sent: {sent}, lost: {lost}, retrans: {retrans})"
    QString toString() const;
    bool operator==(const CfL4Info &) const = default;
};

class CloudflareEndpoints {
public:
    static constexpr qint64 kLargestDownload = 99'999'999;

    // baseUrl: scheme, host and (for a private service) port, without a path or a
    // trailing slash, e.g. "https://speed.example.net".
    explicit CloudflareEndpoints(QString baseUrl);
    const QString &baseUrl() const { return m_base; }

    // base + "/__down?bytes=N", N clamped into 0 to 99,999,999.
    QUrl down(qint64 bytes) const;
    // A download of one byte.
    QUrl latencyProbe() const { return down(1); }
    // base + "/__up".
    QUrl up() const;

    // The headers of a download or a latency probe.
    static HttpHeaderList downloadHeaders();

    // The byte count of the next download request at the measured rate: about two seconds
    // of one of four parallel loops, kept within 1,000,000 and 25,000,000 (2,000,000 while
    // there is no rate).
    static qint64 chunkForRate(double mbps);

    // The "cfl4" metric of a "server-timing" value; nothing when absent or unusable.
    static std::optional<CfL4Info> parseCfL4(const std::optional<QString> &serverTiming);

private:
    QString m_base;
};

} // namespace norvalin
