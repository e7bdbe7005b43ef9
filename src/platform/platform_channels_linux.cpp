#include "platform/platform_channels.h"

#include "core/link_probe.h"
#include "platform/link_details_linux.h"

namespace norvalin {

std::map<QString, MethodHandler> platformChannelHandlers()
{
    return {{kLinkChannelName, linkChannelHandler}};
}

} // namespace norvalin
