#pragma once
// The records that travel between a LAN test client and the server.
#include "core/link_info.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace norvalin {

// The DNS-SD service type under which LAN test servers announce themselves.
inline constexpr auto kNorvalinServiceType = "_norvalin._tcp";

inline constexpr int kProtocolVersion = 1;
inline constexpr double kMaxMeasurement = 1'000'000.0;
inline constexpr int kMaxNameLength = 64;

// The response header on which a server reports its own processor load while a tester
// holds it: the share of one core over about the last second, e.g. "0.97".
inline constexpr auto kServerCpuHeader = "x-norvalin-server-cpu";
QByteArray serverCpuHeaderValue(double load);
// The header's value read back: a finite number from 0 up, or nothing.
std::optional<double> parseServerCpuHeader(const QByteArray &value);

// One finished result as a client reported it.
struct TestResultRecord {
    QString deviceName;
    double dlMbps = 0;
    double ulMbps = 0;
    double pingMs = 0;
    double jitterMs = 0;
    QString clientKind = QStringLiteral("browser");
    std::optional<QString> peerAddress;
    // The client said its processor limited the figures ("processor_limited": true).
    bool clientProcessorLimited = false;
    // The server's own processor was the limit during the tester's session; the server
    // sets it, it never travels.
    bool serverProcessorLimited = false;

    // The body a client posts: the six wire keys in their fixed order, then
    // "processor_limited": true only when the client was limited.
    nlohmann::ordered_json toJson() const;

    bool operator==(const TestResultRecord &) const = default;
};

// A posted result body read as the server takes it: the record (without a peer address),
// or the text of the protocol's 400 error ("invalid json", "invalid device_name",
// "invalid dl_mbps", ...). Any depth of nesting is read without recursion.
struct ParsedTestResult {
    std::optional<TestResultRecord> record;
    std::string error;
};
ParsedTestResult parseTestResult(const QByteArray &body);

// What a server says about itself in its info reply.
struct ServerIdentity {
    QString name;
    QString model;
    QString networkType;
    LinkInfo link;

    // Reads an info reply leniently: missing texts are empty, a link that is not an
    // object is the unknown link. Values nested more than 32 levels deep count as
    // missing (a text empty, the link unknown).
    static ServerIdentity fromInfoJson(const nlohmann::json &info);

    bool operator==(const ServerIdentity &) const = default;
};

} // namespace norvalin
