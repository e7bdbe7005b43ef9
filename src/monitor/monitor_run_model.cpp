#include "monitor/monitor_run_model.h"

#include "core/formatting.h"
#include "core/relative_time.h"
#include "monitor/monitor_copy.h"

#include <QCoreApplication>

namespace norvalin {

namespace {

QString oneDecimal(std::optional<double> value)
{
    return value ? localeNumber(*value, 1) : QStringLiteral("—");
}

} // namespace

QString monitorSampleText(const MonitorSample &sample)
{
    if (!sample.isMeasured()) {
        //: A run of the session that failed; %1 says why.
        return QCoreApplication::translate("MonitorScreen", "Couldn't complete — %1").arg(monitorFailureText(sample));
    }
    return QStringLiteral("%1 / %2\u00a0Mbps · %3")
        .arg(oneDecimal(sample.downloadMbps), oneDecimal(sample.uploadMbps), formatMs(sample.pingMs));
}

int MonitorRunModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MonitorRunModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case TextRole: return row.text;
    case TimeRole: return row.time;
    case FailedRole: return row.failed;
    default: return {};
    }
}

QHash<int, QByteArray> MonitorRunModel::roleNames() const
{
    return {{TextRole, "text"}, {TimeRole, "time"}, {FailedRole, "failed"}};
}

void MonitorRunModel::update(const QList<MonitorSample> &oldestFirst, const QDateTime &now)
{
    QList<Row> next;
    const qsizetype first = std::max<qsizetype>(0, oldestFirst.size() - kShownRuns);
    for (qsizetype i = oldestFirst.size() - 1; i >= first; --i) {
        const MonitorSample &s = oldestFirst.at(i);
        Row row{s.at.toMSecsSinceEpoch(), 0, monitorSampleText(s), relativeTime(s.at, now), !s.isMeasured()};
        for (const Row &newer : next) {
            if (newer.at == row.at) ++row.repeat;
        }
        next << row;
    }
    const bool counted = syncRows(
        m_rows, next, [](const Row &a, const Row &b) { return a.at == b.at && a.repeat == b.repeat; },
        [](const Row &a, const Row &b) { return a.text == b.text && a.time == b.time && a.failed == b.failed; });
    if (counted) Q_EMIT countChanged();
}

} // namespace norvalin
