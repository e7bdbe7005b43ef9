// A posted result body, any bytes: the record the server would keep, or the one error
// the protocol names, checked against a reading of the same JSON done here. The same
// bytes also go to the client's reading of an info reply, which must take anything.
#include "fuzz_check.h"
#include "protocol/measurement.h"

#include <cmath>

using namespace norvalin;

namespace {

constexpr const char *kKeys[] = {"dl_mbps", "ul_mbps", "ping_ms", "jitter_ms"};

bool measurementOk(const nlohmann::json &body, const char *key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_number() && it->get<double>() >= 0.0 && it->get<double>() <= kMaxMeasurement;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const ParsedTestResult parsed = parseTestResult(body);
    FUZZ_CHECK(parsed.record.has_value() == parsed.error.empty());

    const nlohmann::json json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!json.is_discarded()) {
        const ServerIdentity identity = ServerIdentity::fromInfoJson(json);
        FUZZ_CHECK(LinkInfo::fromJson(identity.link.toJson()) == identity.link);
        if (!json.is_object()) FUZZ_CHECK(identity == ServerIdentity{});
    }
    if (json.is_discarded() || !json.is_object()) {
        FUZZ_CHECK(parsed.error == "invalid json");
        return 0;
    }
    FUZZ_CHECK(parsed.error != "invalid json");
    if (parsed.error == "invalid device_name") return 0;
    // Past the name, the first failing measurement is the one named.
    std::string expected;
    for (const char *key : kKeys) {
        if (!measurementOk(json, key)) {
            expected = std::string("invalid ") + key;
            break;
        }
    }
    FUZZ_CHECK(parsed.error == expected);
    if (!parsed.record) return 0;

    const TestResultRecord &record = *parsed.record;
    FUZZ_CHECK(!record.deviceName.isEmpty() && record.deviceName.size() <= kMaxNameLength);
    FUZZ_CHECK(record.deviceName == record.deviceName.trimmed());
    FUZZ_CHECK(!record.peerAddress);
    const double values[] = {record.dlMbps, record.ulMbps, record.pingMs, record.jitterMs};
    for (int i = 0; i < 4; ++i) {
        FUZZ_CHECK(std::isfinite(values[i]));
        FUZZ_CHECK(values[i] == json.at(kKeys[i]).get<double>());
    }
    const auto kind = json.find("client_kind");
    const bool named = kind != json.end() && (*kind == "app" || *kind == "browser");
    FUZZ_CHECK(record.clientKind == (named ? QString::fromStdString(kind->get<std::string>()) : QStringLiteral("browser")));
    // Written as a client posts it, it reads back the same.
    const ParsedTestResult again = parseTestResult(QByteArray::fromStdString(record.toJson().dump()));
    FUZZ_CHECK(again.record && *again.record == record);
    return 0;
}
