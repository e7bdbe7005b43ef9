#include "support/curl_runner.h"

#include <QProcess>
#include <memory>
#include <qcoro/qcoroprocess.h>

namespace norvalin::test {

QByteArray CurlResult::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key == name.toLower()) return value;
    }
    return {};
}

bool CurlResult::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first == name.toLower()) return true;
    }
    return false;
}

QCoro::Task<CurlResult> runCurl(QStringList args, std::chrono::milliseconds limit)
{
    auto process = std::make_unique<QProcess>();
    QStringList all{QStringLiteral("-sS"), QStringLiteral("-i"), QStringLiteral("--max-time"),
                    QString::number(std::chrono::duration_cast<std::chrono::seconds>(limit).count())};
    all += args;
    process->start(QStringLiteral("curl"), all);
    co_await qCoro(process.get()).waitForStarted();
    co_await qCoro(process.get()).waitForFinished(limit + std::chrono::seconds(5));
    CurlResult result;
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.stderrText = process->readAllStandardError();
    QByteArray out = process->readAllStandardOutput();
    // Skip interim heads (100 Continue) and take the last head before the body.
    while (out.startsWith("HTTP/")) {
        const qsizetype end = out.indexOf("\r\n\r\n");
        if (end < 0) break;
        const QList<QByteArray> lines = out.left(end).split('\n');
        result.status = lines.first().split(' ').value(1).toInt();
        result.headers.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) result.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        out = out.mid(end + 4);
        if (result.status != 100) break;
    }
    result.body = out;
    co_return result;
}

} // namespace norvalin::test
