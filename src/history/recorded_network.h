#pragma once
// The network a result was measured on, as its history row keeps it.
#include <QString>
#include <optional>

namespace norvalin {

struct RecordedNetwork {
    QString type = QStringLiteral("unknown"); // "wifi", "ethernet", "cellular" or "unknown"
    std::optional<QString> id;                // the /24 of this device's LAN address, when known
};

} // namespace norvalin
