#include "core/blocked_notice.h"

#include <QCoreApplication>

namespace norvalin {

QString localNetworkBlockedTitle() { return QCoreApplication::translate("BlockedNotice", "Local network access was blocked"); }

QString localNetworkBlockedText()
{
    return QCoreApplication::translate("BlockedNotice", "The operating system refused these connections, so nothing on the local network could be "
                          "checked. A VPN or firewall in the way, a network that keeps its clients on separate "
                          "segments, and a newer Android release that gates local-network access behind a permission "
                          "this build does not request all look exactly like this. Nothing was measured, so this is "
                          "not a result about your network.");
}

} // namespace norvalin
