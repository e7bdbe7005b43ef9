// The trace reply's body, from any bytes.
#include "fuzz_check.h"
#include "internet/cloudflare_trace.h"

using namespace norvalin;

namespace {

void checkValue(const std::optional<QString> &value)
{
    if (!value) return;
    FUZZ_CHECK(!value->isEmpty());
    FUZZ_CHECK(*value == value->trimmed());
    FUZZ_CHECK(!value->contains(u'\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString body = fuzz::utf8Text(data, size);
    const std::optional<CloudflareTrace> trace = parseCloudflareTrace(body);
    if (!trace) return 0;
    FUZZ_CHECK(body.contains(u'='));
    checkValue(trace->ip);
    checkValue(trace->colo);
    FUZZ_CHECK(!trace->toString().isEmpty());
    // What was read writes back as a body that reads the same.
    QString again = QStringLiteral("x=y\n");
    if (trace->ip) again += QStringLiteral("ip=") + *trace->ip + u'\n';
    if (trace->colo) again += QStringLiteral("colo=") + *trace->colo + u'\n';
    const std::optional<CloudflareTrace> reread = parseCloudflareTrace(again);
    FUZZ_CHECK(reread && reread->ip == trace->ip && reread->colo == trace->colo);
    return 0;
}
