#pragma once
// The names that devices announce over DNS-SD, made readable: plain functions over what a
// browse reported, free of the daemon. Any device on the LAN chooses these bytes.
#include "platform/dns_sd.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace norvalin {

// The TXT entries as UTF-8 texts; entries without a value or with invalid UTF-8 are left out.
QMap<QString, QString> txtStrings(const DnsSdTxt &txt);

// A readable name from an instance name and its TXT texts: "fn" when set; otherwise the
// instance name, with a leading "{12 hex digits}@" dropped; nothing for an empty name or an
// opaque identifier of hexadecimal digits and dashes.
std::optional<QString> friendlyMdnsName(const std::optional<QString> &instanceName, const QMap<QString, QString> &txt);

// The name map from the services of each browse, in priority order: the first name an
// address gets wins; only IPv4 addresses count.
QMap<QString, QString> mdnsNamesFrom(const QList<QList<DnsSdFoundService>> &servicesByPriority);

} // namespace norvalin
