#pragma once
// Server addresses as people type them: on the command line as one word ("host:port") and
// in the manual address dialog as a host and a port.
#include <QString>
#include <optional>

namespace norvalin {

// A port number as typed: spaces around it are ignored; digits only (no sign), leading
// zeros allowed, 1 to 65535.
std::optional<int> parsePort(const QString &text);

struct HostPort {
    QString host; // as a URL names it: lower case, IPv6 without brackets
    int port = 0;
};

// "host", "host:port", "[v6]", "[v6]:port" or a bare IPv6 address, with spaces around the
// whole ignored; defaultPort when no port is given. Nothing when the host is not a valid
// URL host or the port is not a valid port.
std::optional<HostPort> parseHostPort(const QString &text, int defaultPort);

} // namespace norvalin
