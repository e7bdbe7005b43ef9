#include "internet/internet_progress.h"

namespace norvalin {

QString internetPhaseName(InternetPhase phase)
{
    switch (phase) {
    case InternetPhase::ping: return QStringLiteral("ping");
    case InternetPhase::download: return QStringLiteral("download");
    case InternetPhase::upload: return QStringLiteral("upload");
    case InternetPhase::done: return QStringLiteral("done");
    case InternetPhase::error: return QStringLiteral("error");
    }
    return {};
}

QString InternetTestResult::toString() const
{
    const auto &grade = latencyUnderLoad.grade;
    return QStringLiteral("InternetTestResult(%1/%2 Mbps, ping %3ms, grade %4)")
        .arg(QString::number(downloadMbps, 'f', 1), QString::number(uploadMbps, 'f', 1),
             QString::number(pingMs, 'f', 1), grade ? gradeLetter(*grade) : QStringLiteral("null"));
}

} // namespace norvalin
