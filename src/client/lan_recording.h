#pragma once
// How a LAN test that this device ran is kept in the history, whoever started it (the client
// page, a command or a monitoring session): one row "sent" by the app in the client role.
#include "client/lan_progress.h"
#include "history/history_store.h"
#include "history/recorded_network.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

// What a LAN row keeps beside the measured figures.
struct LanRunContext {
    QString peerName;        // the server's name, or the monitored target's label
    RecordedNetwork network; // the network the test ran on
    LanResultExtras extras;  // whether the server is this device, and both links when known
};

// Writes the finished run's figures (the `done` report) under the context. A failure of the
// store reaches the caller when the task is awaited.
QCoro::Task<void> recordLanRun(HistoryStore &store, const TestProgress &done, const LanRunContext &context);

// This device's own LAN addresses, as `detectLanIpv4Candidates` gives them.
using OwnAddressLookup = std::function<QCoro::Task<QStringList>()>;

// Whether a server reached at host runs on this device: a loopback host, or one of this
// device's own LAN addresses. A failed look-up counts as no own addresses and is logged as
// "{who}: own-address lookup failed: {error}".
QCoro::Task<bool> runsOnThisDevice(std::optional<QString> host, OwnAddressLookup ownAddresses, QString who);

} // namespace norvalin
