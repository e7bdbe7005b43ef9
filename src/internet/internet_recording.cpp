#include "internet/internet_recording.h"

#include "internet/internet_progress.h"

namespace norvalin {

QCoro::Task<void> recordInternetRun(HistoryStore &store, const InternetTestResult &result,
                                    const InternetRunContext &context)
{
    const LatencyUnderLoadSummary &summary = result.latencyUnderLoad;
    std::optional<QString> grade;
    if (summary.grade) grade = gradeLetter(*summary.grade);
    return store.insertInternet(result.downloadMbps, result.uploadMbps, result.pingMs, result.jitterMs, summary.bloat,
                                grade, context.network.type, context.network.id, context.link, result.series);
}

} // namespace norvalin
