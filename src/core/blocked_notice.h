#pragma once
// The card the tools' pages show when the operating system refused every connection they
// tried, so that nothing on the local network could be checked.
#include <QString>

namespace norvalin {

QString localNetworkBlockedTitle(); // "Local network access was blocked"
QString localNetworkBlockedText();

} // namespace norvalin
