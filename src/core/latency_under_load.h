#pragma once
// Latency under load: a sampler that times small requests at a steady pace while the
// connection is idle, downloading and uploading, and the summary that turns its samples
// into an idle and a loaded latency, the difference ("bloat") and a letter grade.
#include <QList>
#include <atomic>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

enum class LoadPhase { idle, download, upload };
QString loadPhaseName(LoadPhase phase); // "idle", "download", "upload"

struct LatencySample {
    std::chrono::microseconds latency{0};
    LoadPhase phase = LoadPhase::idle;
    // When the probe's answer came, from the start of the run (the sampler's origin).
    std::chrono::milliseconds at{0};
    // "LatencySample({latency in ms}ms, {phase name})"
    QString toString() const;
    bool operator==(const LatencySample &) const = default;
};

enum class BufferbloatGrade { a, b, c, d, f };
QString gradeLetter(BufferbloatGrade grade); // "A" to "F"
std::optional<BufferbloatGrade> gradeFromLetter(const QString &letter);
// The grade of a bloat in milliseconds: below 30 "A", below 60 "B", below 100 "C", below
// 200 "D", otherwise "F".
BufferbloatGrade gradeForBloat(double bloatMs);

struct LatencyUnderLoadSummary {
    std::optional<double> idle;     // median of the idle samples, ms
    std::optional<double> download; // median while downloading, ms
    std::optional<double> upload;   // median while uploading, ms
    std::optional<double> bloat;    // loaded minus idle, ms (may be negative)
    std::optional<LoadPhase> loadedPhase;
    std::optional<BufferbloatGrade> grade;

    // The median that counts as the loaded latency.
    std::optional<double> loaded() const;
    // Round trips per minute under load: 60,000 / the loaded latency in ms, rounded.
    std::optional<int> responsivenessRpm() const;
    // "LatencyUnderLoadSummary(idle: {idle}, download: {download}, upload: {upload},
    // bloat: {bloat}, grade: {grade letter})"
    QString toString() const;
    bool operator==(const LatencyUnderLoadSummary &) const = default;
};

namespace LatencyUnderLoad {
LatencyUnderLoadSummary summarize(const QList<LatencySample> &samples);
// The median latency in ms of the samples of one phase; nothing without such a sample.
std::optional<double> median(const QList<LatencySample> &samples, LoadPhase phase);
} // namespace LatencyUnderLoad

// Times its probe every 300 ms (plus the probe's own time) under the phase it was started
// in. Within one phase probes never overlap; the probe of a stopped phase may still be
// running when the next phase sends its first, and its time is then dropped. Each sample
// carries its time from the sampler's origin (its construction unless set); at most
// kMaxSamples are kept, later ones are dropped.
class LatencySampler {
public:
    // The time one small request took, or nothing when it failed.
    using Probe = std::function<QCoro::Task<std::optional<std::chrono::microseconds>>()>;
    static constexpr std::chrono::milliseconds kPause{300};
    static constexpr qsizetype kMaxSamples = 4000;
    using Clock = std::chrono::steady_clock;

    // activeLoops, when given, counts the sampling loops that have not ended yet: a stopped
    // loop ends at its next check, which may come after the sampler is gone.
    explicit LatencySampler(Probe probe, std::chrono::milliseconds pause = kPause,
                            std::shared_ptr<std::atomic<int>> activeLoops = {});
    ~LatencySampler();
    LatencySampler(const LatencySampler &) = delete;
    LatencySampler &operator=(const LatencySampler &) = delete;

    // Throws a state error when a phase is active or after dispose.
    void startPhase(LoadPhase phase);
    // Harmless when not sampling; a probe in flight is dropped.
    void stopPhase();
    void dispose();

    // Samples are timed from here.
    void setOrigin(Clock::time_point origin);
    Clock::time_point origin() const;
    // Adds a sample that was timed elsewhere (a probe of the caller's own), timed now.
    void record(std::chrono::microseconds latency, LoadPhase phase);

    std::optional<LoadPhase> currentPhase() const;
    QList<LatencySample> samples() const;
    LatencyUnderLoadSummary summary() const;

private:
    struct State;
    static QCoro::Task<void> loop(std::shared_ptr<State> state, LoadPhase phase, quint64 generation);
    std::shared_ptr<State> m_state;
};

} // namespace norvalin
