#pragma once
// How a controller follows the speed test it started: the figures of the engine's latest
// record as its screens read them, and the loop that hands it the records while the run
// is still its own.
#include "measure/speed_progress.h"

#include <functional>
#include <optional>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

namespace norvalin {

// The latest record's phase and figures; all empty before the first.
template <typename Record>
struct RunFigures {
    std::optional<SpeedPhase> phase;
    double downloadMbps = 0.0;
    double uploadMbps = 0.0;
    double pingMs = 0.0;
    decltype(Record::jitterMs) jitterMs{};
    double fraction = 0.0;
    SpeedSeries series;

    void take(const Record &record)
    {
        phase = record.phase;
        downloadMbps = record.downloadMbps;
        uploadMbps = record.uploadMbps;
        pingMs = record.pingMs;
        jitterMs = record.jitterMs;
        fraction = record.fraction;
        series = record.series;
    }
};

// Hands each record of records to onRecord while owned() says the run is still the
// follower's (asked before each one); it ends with the sequence, when owned() says no, or
// when onRecord answers false. Leaving early destroys the sequence, which stops the engine.
// An error of the sequence reaches the caller.
template <typename Record>
QCoro::Task<void> followRun(QCoro::AsyncGenerator<Record> records, std::function<bool()> owned,
                            std::function<QCoro::Task<bool>(Record record)> onRecord)
{
    auto sequence = std::move(records);
    for (auto it = co_await sequence.begin(); it != sequence.end();) {
        if (!owned()) {
            break;
        }
        if (!co_await onRecord(*it)) {
            break;
        }
        co_await ++it; // here, not in the for statement: GCC 12 takes no co_await there in a template
    }
}

} // namespace norvalin
