#pragma once
// How a finished internet test is kept in the history, whoever started it (the internet page,
// a command or a monitoring session): one row of the internet table.
#include "core/link_info.h"
#include "history/history_store.h"
#include "history/recorded_network.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

struct InternetTestResult;

// What an internet row keeps beside the result's figures.
struct InternetRunContext {
    RecordedNetwork network;     // the network the test ran on
    std::optional<LinkInfo> link; // this device's link; none: stored as NULLs
};

// Writes the result (its bufferbloat as the bloat and the grade's letter) under the context.
// A failure of the store reaches the caller when the task is awaited.
QCoro::Task<void> recordInternetRun(HistoryStore &store, const InternetTestResult &result,
                                    const InternetRunContext &context);

} // namespace norvalin
