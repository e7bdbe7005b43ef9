#pragma once
// A link as the columns of a history row: written under a prefix ("link", "peer_link")
// and read back from whatever the row holds.
#include "core/link_info.h"
#include "platform/sqlite_database.h"

#include <QString>
#include <optional>

namespace norvalin {

// The seven columns of a link under prefix (all NULL without a link); the peer's link
// (ownLink false) keeps only kind, Wi-Fi standard, band and rate.
void addLinkColumns(SqlColumns &row, const QString &prefix, const std::optional<LinkInfo> &link, bool ownLink);
// The link stored under prefix. Any value reads as something: an unknown kind word gives
// the unknown kind, a number outside the range of int gives an absent figure.
LinkInfo linkFromRow(const SqlRow &row, const QString &prefix);

} // namespace norvalin
