#include "platform/platform_channels.h"

#include "core/link_probe.h"
#include "platform/link_details_linux.h"

namespace norvalin {

void registerPlatformChannels()
{
    MethodChannel::setHandler(kLinkChannelName, linkChannelHandler);
}

} // namespace norvalin
