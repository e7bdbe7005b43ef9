#include "client/lan_recording.h"

#include "client/lan_progress.h"
#include "core/errors.h"
#include "core/lan_addresses.h"
#include "core/logging.h"

namespace norvalin {

QCoro::Task<void> recordLanRun(HistoryStore &store, const TestProgress &done, const LanRunContext &context)
{
    LanResultExtras extras = context.extras;
    extras.series = done.series;
    return store.insert(QStringLiteral("sent"), context.peerName, QStringLiteral("app"), QStringLiteral("client"),
                        context.network.type, context.network.id, done.downloadMbps, done.uploadMbps, done.pingMs,
                        done.jitterMs, extras);
}

QCoro::Task<bool> runsOnThisDevice(std::optional<QString> host, OwnAddressLookup ownAddresses, QString who)
{
    QStringList own;
    try {
        own = co_await ownAddresses();
    } catch (...) {
        qCInfo(lcClient).noquote() << QStringLiteral("%1: own-address lookup failed: %2")
                                          .arg(who, describeException(std::current_exception()));
    }
    co_return isSameHostPeer(host, own);
}

} // namespace norvalin
