#include "core/latency_under_load.h"

#include "core/detached.h"
#include "core/errors.h"

#include <algorithm>
#include <cmath>
#include <qcoro/qcorotimer.h>
#include <vector>

namespace norvalin {

namespace {

QString optionalMs(const std::optional<double> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

QString loadPhaseName(LoadPhase phase)
{
    switch (phase) {
    case LoadPhase::idle: return QStringLiteral("idle");
    case LoadPhase::download: return QStringLiteral("download");
    case LoadPhase::upload: return QStringLiteral("upload");
    }
    return {};
}

QString LatencySample::toString() const
{
    return QStringLiteral("LatencySample(%1ms, %2)").arg(double(latency.count()) / 1000.0).arg(loadPhaseName(phase));
}

QString gradeLetter(BufferbloatGrade grade)
{
    switch (grade) {
    case BufferbloatGrade::a: return QStringLiteral("A");
    case BufferbloatGrade::b: return QStringLiteral("B");
    case BufferbloatGrade::c: return QStringLiteral("C");
    case BufferbloatGrade::d: return QStringLiteral("D");
    case BufferbloatGrade::f: return QStringLiteral("F");
    }
    return {};
}

std::optional<BufferbloatGrade> gradeFromLetter(const QString &letter)
{
    for (auto grade : {BufferbloatGrade::a, BufferbloatGrade::b, BufferbloatGrade::c, BufferbloatGrade::d,
                       BufferbloatGrade::f}) {
        if (gradeLetter(grade) == letter) {
            return grade;
        }
    }
    return std::nullopt;
}

BufferbloatGrade gradeForBloat(double bloatMs)
{
    if (bloatMs < 30) return BufferbloatGrade::a;
    if (bloatMs < 60) return BufferbloatGrade::b;
    if (bloatMs < 100) return BufferbloatGrade::c;
    if (bloatMs < 200) return BufferbloatGrade::d;
    return BufferbloatGrade::f;
}

std::optional<double> LatencyUnderLoadSummary::loaded() const
{
    if (!loadedPhase) {
        return std::nullopt;
    }
    return *loadedPhase == LoadPhase::upload ? upload : download;
}

std::optional<int> LatencyUnderLoadSummary::responsivenessRpm() const
{
    const auto ms = loaded();
    if (!ms || !std::isfinite(*ms) || *ms <= 0) {
        return std::nullopt;
    }
    return int(std::lround(60000.0 / *ms));
}

QString LatencyUnderLoadSummary::toString() const
{
    return QStringLiteral("LatencyUnderLoadSummary(idle: %1, download: %2, upload: %3, bloat: %4, grade: %5)")
        .arg(optionalMs(idle), optionalMs(download), optionalMs(upload), optionalMs(bloat),
             grade ? gradeLetter(*grade) : QStringLiteral("null"));
}

std::optional<double> LatencyUnderLoad::median(const QList<LatencySample> &samples, LoadPhase phase)
{
    std::vector<double> ms;
    for (const auto &sample : samples) {
        if (sample.phase == phase) {
            ms.push_back(double(sample.latency.count()) / 1000.0);
        }
    }
    if (ms.empty()) {
        return std::nullopt;
    }
    std::sort(ms.begin(), ms.end());
    const size_t mid = ms.size() / 2;
    return ms.size() % 2 == 1 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2.0;
}

LatencyUnderLoadSummary LatencyUnderLoad::summarize(const QList<LatencySample> &samples)
{
    LatencyUnderLoadSummary s;
    s.idle = median(samples, LoadPhase::idle);
    s.download = median(samples, LoadPhase::download);
    s.upload = median(samples, LoadPhase::upload);
    std::optional<double> loaded;
    if (s.download) {
        loaded = s.download;
        s.loadedPhase = LoadPhase::download;
    }
    if (s.upload && (!s.download || *s.upload > *s.download)) {
        loaded = s.upload;
        s.loadedPhase = LoadPhase::upload;
    }
    if (loaded && s.idle) {
        s.bloat = *loaded - *s.idle;
        s.grade = gradeForBloat(*s.bloat);
    }
    return s;
}

struct LatencySampler::State {
    Probe probe;
    Clock::time_point origin = Clock::now();
    std::chrono::milliseconds pause;
    QList<LatencySample> samples;
    std::optional<LoadPhase> phase;
    quint64 generation = 0;
    bool disposed = false;
    std::shared_ptr<std::atomic<int>> activeLoops;

    void append(std::chrono::microseconds latency, LoadPhase phase)
    {
        if (samples.size() >= kMaxSamples) {
            return;
        }
        const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - origin);
        samples.append(LatencySample{latency, phase, at});
    }
};

LatencySampler::LatencySampler(Probe probe, std::chrono::milliseconds pause, std::shared_ptr<std::atomic<int>> activeLoops)
    : m_state(std::make_shared<State>())
{
    m_state->probe = std::move(probe);
    m_state->pause = pause;
    m_state->activeLoops = activeLoops ? std::move(activeLoops) : std::make_shared<std::atomic<int>>(0);
}

LatencySampler::~LatencySampler() { dispose(); }

void LatencySampler::startPhase(LoadPhase phase)
{
    if (m_state->disposed) {
        throw Error::state(QStringLiteral("LatencySampler.startPhase after dispose"));
    }
    if (m_state->phase) {
        throw Error::state(QStringLiteral("LatencySampler is already sampling %1; call stopPhase() first")
                               .arg(loadPhaseName(*m_state->phase)));
    }
    m_state->phase = phase;
    ++m_state->generation;
    // Runs by itself; it holds the state and ends at its next check once overtaken.
    startDetached(loop(m_state, phase, m_state->generation), QStringLiteral("LatencySampler: sampling"));
}

void LatencySampler::stopPhase()
{
    if (m_state->phase) {
        m_state->phase.reset();
        ++m_state->generation;
    }
}

void LatencySampler::dispose()
{
    stopPhase();
    m_state->disposed = true;
    ++m_state->generation;
}

void LatencySampler::setOrigin(Clock::time_point origin) { m_state->origin = origin; }

LatencySampler::Clock::time_point LatencySampler::origin() const { return m_state->origin; }

void LatencySampler::record(std::chrono::microseconds latency, LoadPhase phase) { m_state->append(latency, phase); }

std::optional<LoadPhase> LatencySampler::currentPhase() const { return m_state->phase; }

QList<LatencySample> LatencySampler::samples() const { return m_state->samples; }

LatencyUnderLoadSummary LatencySampler::summary() const { return LatencyUnderLoad::summarize(m_state->samples); }

QCoro::Task<void> LatencySampler::loop(std::shared_ptr<State> state, LoadPhase phase, quint64 generation)
{
    struct Count {
        std::shared_ptr<std::atomic<int>> loops;
        explicit Count(std::shared_ptr<std::atomic<int>> l) : loops(std::move(l)) { ++*loops; }
        ~Count() { --*loops; }
    } count(state->activeLoops);
    while (state->generation == generation) {
        co_await QCoro::sleepFor(state->pause);
        if (state->generation != generation) {
            break;
        }
        std::optional<std::chrono::microseconds> took;
        try {
            Probe probe = state->probe; // the sampler may be gone before the probe ends
            took = co_await probe();
        } catch (...) {
            took.reset();
        }
        if (state->generation != generation) {
            break;
        }
        if (took) {
            state->append(*took, phase);
        }
    }
}

} // namespace norvalin
