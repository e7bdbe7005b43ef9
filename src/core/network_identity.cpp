#include "core/network_identity.h"

namespace norvalin {

QString networkTypeForKinds(const QList<ConnectionKind> &kinds)
{
    if (kinds.contains(ConnectionKind::ethernet)) return QStringLiteral("ethernet");
    if (kinds.contains(ConnectionKind::wifi)) return QStringLiteral("wifi");
    if (kinds.contains(ConnectionKind::mobile)) return QStringLiteral("cellular");
    return QStringLiteral("unknown");
}

} // namespace norvalin
