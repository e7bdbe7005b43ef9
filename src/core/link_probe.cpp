#include "core/link_probe.h"

#include "core/method_channel.h"

namespace norvalin {

const MethodChannelLinkProbe &MethodChannelLinkProbe::instance()
{
    static const MethodChannelLinkProbe probe;
    return probe;
}

QCoro::Task<LinkInfo> MethodChannelLinkProbe::current() const
{
    MethodValue reply;
    try {
        reply = co_await MethodChannel(kLinkChannelName).invokeMethod(kLinkCurrentMethod);
    } catch (...) {
        // No platform side, or a failure of its own: nothing better is known.
        co_return LinkInfo::unknownLink();
    }
    if (!reply.is_object()) co_return LinkInfo::unknownLink();
    co_return LinkInfo::fromJson(reply);
}

} // namespace norvalin
