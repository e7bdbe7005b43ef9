#pragma once
// The platform sides of the method channels that this operating system implements.
#include "core/method_channel.h"

namespace norvalin {

// Installs every channel handler of this platform; the entry point calls it once at start.
void registerPlatformChannels();

} // namespace norvalin
