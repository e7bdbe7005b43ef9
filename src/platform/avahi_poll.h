#pragma once
// The Avahi client's event-loop interface, served by the Qt loop: descriptors become
// QSocketNotifiers and time-outs QTimers, so Avahi runs no threads of its own.
#include <avahi-common/watch.h>

namespace norvalin {

// The poll adapter of the current thread's Qt event loop; lives for the whole process.
const AvahiPoll *qtAvahiPoll();

} // namespace norvalin
