#pragma once
// The course of a speed test run, the same for both engines: idle latency, then each load
// phase of kLoadSteps in turn, each through throughputPhase with the latency sampler probing
// under it, and last a `done` record, or an `error` record that names the phase that failed;
// a cancelled run ends without either. An engine gives only what differs, as hooks: the
// probe (how idle latency is measured), the traffic (what each load phase sends) and the
// finish (what its last record adds).
#include "core/errors.h"
#include "core/latency_under_load.h"
#include "measure/client_closer.h"
#include "measure/speed_progress.h"
#include "measure/throughput_phase.h"

#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

namespace norvalin {

// What one load phase sends and its settings (their origin is the run's start).
struct LoadPlan {
    PhaseSettings settings;
    PhaseTraffic traffic;
};

// What the finish hook may read when the run's last record is made.
struct SpeedRunEnd {
    const LatencySampler &sampler; // disposed: its samples and summary are the whole run's
    bool processorLimited = false; // this device's processor was the limit in some load phase
    std::chrono::steady_clock::time_point started;
};

template <typename Record>
struct SpeedRunHooks {
    // The latency probes' own connection, closed however the run ends.
    std::shared_ptr<HttpClient> probeClient;
    // The latency sampler's probe (a failure is no sample) and its pause between probes.
    LatencySampler::Probe latencyProbe;
    std::chrono::milliseconds probePause = LatencySampler::kPause;
    // The probe: measures idle latency into the run's ping samples (and the sampler's idle
    // ones), yielding the ping phase's fraction after each sample. A throw fails the run in
    // the ping phase.
    std::function<QCoro::AsyncGenerator<double>(std::shared_ptr<LatencySampler> sampler)> idle;
    // Whether the sampler probes under the load phases.
    bool probeUnderLoad = true;
    // The traffic of one load phase.
    std::function<LoadPlan(LoadStep step)> traffic;
    // Runs once the load phases have ended, however they ended, before the last record.
    std::function<QCoro::Task<void>()> settle;
    // The finish: adds the engine's own to the last record, `done` or `error`, just before
    // it is passed on.
    std::function<void(Record &last, const SpeedRunEnd &end)> finish;
};

namespace detail {
template <typename Record>
Record speedRecord(SpeedPhase phase, const PingStats &ping, SpeedRates rates, double fraction)
{
    Record record;
    record.phase = phase;
    record.takePing(ping);
    record.downloadMbps = rates.download;
    record.uploadMbps = rates.upload;
    record.fraction = fraction;
    return record;
}
} // namespace detail

// One run. The sequence starts when first listened to: only then are the hooks made (and
// with them the engine's connections) and state reset (not cancelled, no ping samples).
// Destroying the sequence stops the phase in progress.
template <typename Record>
QCoro::AsyncGenerator<Record> speedRun(std::function<SpeedRunHooks<Record>()> makeHooks,
                                       std::shared_ptr<RunState> state)
{
    SpeedRunHooks<Record> hooks = makeHooks();
    state->cancelled = false;
    state->ping = PingStats{};
    const auto started = std::chrono::steady_clock::now();
    ClientCloser closer{hooks.probeClient};
    const auto sampler = std::make_shared<LatencySampler>(hooks.latencyProbe, hooks.probePause,
                                                          std::shared_ptr<std::atomic<int>>(state, &state->activeTasks));
    sampler->setOrigin(started);
    SpeedSeries series;
    SpeedRates rates;
    Record last; // the last record passed on
    SpeedPhase current = SpeedPhase::ping;
    std::exception_ptr failure;
    bool processorLimited = false;

    // The loops below advance at the end of their bodies: GCC 12 takes no co_await in the
    // increment of a for statement inside a template.
    try {
        {
            auto idle = hooks.idle(sampler);
            for (auto it = co_await idle.begin(); it != idle.end();) {
                last = detail::speedRecord<Record>(SpeedPhase::ping, state->ping, {},
                                                   runFraction(SpeedPhase::ping, *it));
                series.latency = sampler->samples();
                last.series = series;
                co_yield last;
                co_await ++it;
            }
        }
        for (const LoadStep &step : kLoadSteps) {
            if (state->cancelled) {
                co_return;
            }
            current = step.phase;
            if (hooks.probeUnderLoad) {
                sampler->startPhase(step.probes);
            }
            {
                LoadPlan plan = hooks.traffic(step);
                plan.settings.origin = started;
                // An upload's queue is sized to the download's rate (0 before it is known).
                auto phase = throughputPhase(std::move(plan.settings), std::move(plan.traffic), state,
                                             step.isDownload, rates.download);
                for (auto it = co_await phase.begin(); it != phase.end();) {
                    const PhaseSample sample = *it;
                    processorLimited = processorLimited || sample.processorLimited;
                    rates.*step.rate = sample.mbps;
                    last = detail::speedRecord<Record>(step.phase, state->ping, rates,
                                                       runFraction(step.phase, sample.fraction));
                    series.*step.series = sample.series;
                    series.latency = sampler->samples();
                    last.series = series;
                    co_yield last;
                    co_await ++it;
                }
            }
            sampler->stopPhase();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    sampler->dispose();
    series.latency = sampler->samples();
    if (hooks.settle) {
        co_await hooks.settle();
    }
    const SpeedRunEnd end{*sampler, processorLimited, started};

    if (failure) {
        Record error = last;
        error.phase = SpeedPhase::error;
        error.takePing(state->ping);
        error.error = describeException(failure);
        error.failure = failure;
        error.failedPhase = current;
        hooks.finish(error, end);
        co_yield error;
        co_return;
    }
    if (state->cancelled) {
        co_return;
    }
    Record done = detail::speedRecord<Record>(SpeedPhase::done, state->ping, rates, runFraction(SpeedPhase::done, 1.0));
    done.series = series;
    hooks.finish(done, end);
    co_yield done;
}

} // namespace norvalin
