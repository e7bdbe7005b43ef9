#pragma once
// Host names, addresses and ports as people type them into a field: one rule for a host and
// one for a port, for every field that names a device to reach (the manual server address,
// the monitor's LAN target, the ping tool) and for the command line's words.
#include <QString>
#include <optional>

namespace norvalin {

// A port number as typed: spaces around it are ignored; digits only (no sign), leading
// zeros allowed, 1 to 65535.
std::optional<int> parsePort(const QString &text);

// Why a typed host cannot be reached, checked on the trimmed text in this order.
enum class TypedHostProblem {
    empty,        // nothing but spaces
    schemeOrPath, // a "/" (a URL was pasted)
    notAHost,     // characters no host name or IP address has
};

// Letters, digits, dots, underscores, dashes, colons and square brackets pass, so IPv6
// literals do, and a link-local IPv6 address with its interface after a "%" ("fe80::1%eth0").
// Whether a name resolves is for the connection to find out.
std::optional<TypedHostProblem> typedHostProblem(const QString &text);
// The sentence for a problem; an empty field reads as the probing tools word it ("… to probe.").
QString typedHostProblemText(TypedHostProblem problem);
// typedHostProblem worded, or none when the host can be tried.
std::optional<QString> typedHostError(const QString &text);

} // namespace norvalin
