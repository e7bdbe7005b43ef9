#include "server/received_recording.h"

#include "protocol/measurement.h"

namespace norvalin {

QCoro::Task<void> recordReceivedResult(HistoryStore &store, const TestResultRecord &record,
                                       const ReceivedResultContext &context)
{
    return store.insert(QStringLiteral("received"), record.deviceName, record.clientKind, QStringLiteral("server"),
                        context.network.type, context.network.id, record.dlMbps, record.ulMbps, record.pingMs,
                        record.jitterMs, context.extras);
}

} // namespace norvalin
