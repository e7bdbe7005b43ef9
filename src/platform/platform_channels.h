#pragma once
// The platform sides of the method channels that this operating system implements.
#include "core/method_channel.h"

#include <map>

namespace norvalin {

std::map<QString, MethodHandler> platformChannelHandlers();

} // namespace norvalin
