#pragma once
// Server addresses as people type them on the command line, as one word ("host:port"); the
// rules for a typed host and port are core/typed_address.
#include "core/typed_address.h"

#include <QString>
#include <optional>

namespace norvalin {

struct HostPort {
    QString host; // as a URL names it: lower case, IPv6 without brackets
    int port = 0;
};

// "host", "host:port", "[v6]", "[v6]:port" or a bare IPv6 address, with spaces around the
// whole ignored; defaultPort when no port is given. Nothing when the host is not a valid
// URL host or the port is not a valid port.
std::optional<HostPort> parseHostPort(const QString &text, int defaultPort);

} // namespace norvalin
