#pragma once
// How a result that a client posted to this device's server is kept in the history: one row
// "received" in the server role, under the name and kind the client gave.
#include "history/history_store.h"
#include "history/recorded_network.h"

#include <qcoro/qcorotask.h>

namespace norvalin {

struct TestResultRecord;

// What a received row keeps beside the client's figures.
struct ReceivedResultContext {
    RecordedNetwork network; // the network the server runs on
    LanResultExtras extras;  // whether the client is this device, and the server's own link
};

// Writes the posted record under the context. A failure of the store reaches the caller when
// the task is awaited.
QCoro::Task<void> recordReceivedResult(HistoryStore &store, const TestResultRecord &record,
                                       const ReceivedResultContext &context);

} // namespace norvalin
