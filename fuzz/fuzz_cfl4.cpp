// The "server-timing" header's connection figures, from any bytes.
#include "fuzz_check.h"
#include "internet/cloudflare_endpoints.h"

#include <cmath>

using namespace norvalin;

namespace {

void checkFigure(const std::optional<double> &value)
{
    // Finite and not below zero; a zero is +0, so that it reads "0ms" and not "-0ms".
    if (value) FUZZ_CHECK(std::isfinite(*value) && *value >= 0 && !std::signbit(*value));
}

void checkCount(const std::optional<qint64> &value)
{
    if (value) FUZZ_CHECK(*value >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString header = fuzz::utf8Text(data, size);
    const std::optional<CfL4Info> info = CloudflareEndpoints::parseCfL4(header);
    if (!info) return 0;
    // Only a metric named cfl4 gives figures.
    FUZZ_CHECK(header.toLower().contains(QLatin1String("cfl4")));
    checkFigure(info->minRtt);
    checkFigure(info->rtt);
    checkCount(info->sent);
    checkCount(info->lost);
    checkCount(info->retrans);
    FUZZ_CHECK(!info->toString().isEmpty());
    // Nothing outside the header decides the result.
    FUZZ_CHECK(CloudflareEndpoints::parseCfL4(header) == info);
    return 0;
}
