#include "server/server_result_model.h"

#include "server/server_screen.h"

#include <algorithm>

namespace norvalin {

int ServerResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ServerResultModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case DeviceRole: return row.device;
    case RatesRole: return row.rates;
    case PingRole: return row.ping;
    case NoteRole: return row.sameHost ? serverSameHostNote() : QString();
    case SameHostRole: return row.sameHost;
    case ProcessorNoteRole: return row.processorNote;
    }
    return {};
}

QHash<int, QByteArray> ServerResultModel::roleNames() const
{
    return {{DeviceRole, "device"}, {RatesRole, "rates"}, {PingRole, "ping"}, {NoteRole, "note"}, {SameHostRole, "sameHost"},
            {ProcessorNoteRole, "processorNote"}};
}

void ServerResultModel::update(const QList<TestResultRecord> &records,
                               const std::function<bool(const TestResultRecord &)> &isSameHost)
{
    QList<Row> rows;
    rows.reserve(records.size());
    for (const TestResultRecord &r : records) rows.append({r.deviceName, serverResultRates(r), serverResultPing(r), isSameHost(r), serverProcessorNote(r)});
    // The fewest new rows at the top after which the rows shown so far follow in order; at
    // worst all of them (every row shown so far leaves).
    qsizetype added = 0;
    while (added < rows.size()) {
        const qsizetype kept = rows.size() - added;
        if (kept <= m_rows.size() && std::equal(rows.begin() + added, rows.end(), m_rows.begin())) break;
        ++added;
    }
    const int before = count();
    const qsizetype kept = rows.size() - added;
    if (m_rows.size() > kept) {
        beginRemoveRows({}, int(kept), count() - 1);
        m_rows.resize(kept);
        endRemoveRows();
    }
    if (added > 0) {
        beginInsertRows({}, 0, int(added) - 1);
        m_rows = rows.first(added) + m_rows;
        endInsertRows();
    }
    if (count() != before) Q_EMIT countChanged();
}

} // namespace norvalin
