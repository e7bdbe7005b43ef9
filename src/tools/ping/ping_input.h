#pragma once
// Checks of a host and a port typed by the user, for the tools that probe one host.
#include <QString>
#include <optional>

namespace norvalin {

// The trimmed text as a port from 1 to 65535, or none.
std::optional<int> parsePingPort(const QString &text);
// Why the trimmed text cannot be a host to probe, or none when it can. Letters, digits,
// dots, underscores, dashes, colons and square brackets pass, so IPv6 literals do.
std::optional<QString> pingHostError(const QString &text);

} // namespace norvalin
