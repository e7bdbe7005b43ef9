#pragma once
// The monitor page's list of the session's latest runs.
#include "core/synced_list_model.h"
#include "monitor/monitor_types.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

// One row of the runs list: "{download} / {upload} Mbps · {ping}" or "Couldn't complete — {error}".
QString monitorSampleText(const MonitorSample &sample);
// The latest 12 runs of a snapshot, newest first.
class MonitorRunModel : public SyncedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the runs of a MonitorScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static constexpr int kShownRuns = 12;
    enum Role { TextRole = Qt::UserRole + 1, TimeRole, FailedRole };

    using SyncedListModel::SyncedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    QString textAt(int row) const { return m_rows.at(row).text; }
    bool failedAt(int row) const { return m_rows.at(row).failed; }
    void update(const QList<MonitorSample> &oldestFirst, const QDateTime &now);

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        qint64 at = 0;
        int repeat = 0; // tells apart runs stamped with the same millisecond
        QString text;
        QString time;
        bool failed = false;
    };
    QList<Row> m_rows;
};

} // namespace norvalin
