#include "internet/internet_progress.h"

namespace norvalin {

QString InternetTestResult::toString() const
{
    const auto &grade = latencyUnderLoad.grade;
    return QStringLiteral("InternetTestResult(%1/%2 Mbps, ping %3ms, grade %4)")
        .arg(QString::number(downloadMbps, 'f', 1), QString::number(uploadMbps, 'f', 1),
             QString::number(pingMs, 'f', 1), grade ? gradeLetter(*grade) : QStringLiteral("null"));
}

} // namespace norvalin
