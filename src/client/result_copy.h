#pragma once
// The result's wording: the one-line verdict and the figures of the tiles.
#include <QString>

namespace norvalin {

// Chosen from the download figure alone, unless both ends were this device.
QString resultVerdict(double downloadMbps, bool sameHost);
// "This measured the software path inside this device, ..."
QString sameHostNote();
// "{value with 1 decimal} {unit}".
QString statTileText(double value, const QString &unit);
// "to {name} over {network type}".
QString resultPeerLine(const QString &serverName, const QString &networkType);

} // namespace norvalin
