#pragma once
// How this device is attached to its network, as the platform side of the channel
// "norvalin/link" describes it.
#include "core/link_info.h"

#include <qcoro/qcorotask.h>

namespace norvalin {

inline const QString kLinkChannelName = QStringLiteral("norvalin/link");
inline const QString kLinkCurrentMethod = QStringLiteral("current");

class LinkProbe {
public:
    virtual ~LinkProbe() = default;
    // Never fails: the unknown link when nothing better is known.
    virtual QCoro::Task<LinkInfo> current() const = 0;
};

class MethodChannelLinkProbe final : public LinkProbe {
public:
    // Stateless; this one instance serves everywhere.
    static const MethodChannelLinkProbe &instance();
    QCoro::Task<LinkInfo> current() const override;
};

} // namespace norvalin
