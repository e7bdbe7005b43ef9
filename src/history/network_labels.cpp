#include "history/network_labels.h"

#include "history/history_schema.h"
#include "platform/sqlite_database.h"

namespace norvalin {

NetworkLabels::NetworkLabels(std::function<SqliteDatabase &()> open)
    : m_open(std::move(open))
{
}

QCoro::Task<NetworkLabelMap> NetworkLabels::all()
{
    const QList<SqlRow> rows = m_open().query(QStringLiteral("SELECT network_id, label FROM network_labels"));
    NetworkLabelMap labels;
    labels.reserve(rows.size());
    for (const SqlRow &row : rows) {
        labels.push_back({row.text(QStringLiteral("network_id")).value_or(QString()),
                          row.text(QStringLiteral("label")).value_or(QString())});
    }
    co_return labels;
}

QCoro::Task<void> NetworkLabels::setLabel(QString networkId, QString label)
{
    m_open().insert(history_schema::labelsTable(),
                    {{QStringLiteral("network_id"), networkId}, {QStringLiteral("label"), label}},
                    SqliteDatabase::OnConflict::Replace);
    co_return;
}

QCoro::Task<void> NetworkLabels::remove(QString networkId)
{
    m_open().execute(QStringLiteral("DELETE FROM network_labels WHERE network_id = ?"), {networkId});
    co_return;
}

} // namespace norvalin
