#pragma once
// A list model whose rows are replaced by a whole new list at a time, yet changes only the
// rows that differ: rows whose key left are removed, new keys inserted, moved keys moved,
// and a row whose content changed is reported as changed. An update that changes nothing
// emits nothing, so delegates (and their state: focus, animations) survive a refresh.
#include <QAbstractListModel>
#include <QList>

namespace norvalin {

// No Q_OBJECT of its own: each model declares its own roles, count and signals.
class SyncedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Makes `rows` equal to `next`, one row notification at a time. sameKey(a, b) tells
    // whether two rows stand for the same thing; sameContent(a, b) whether such a row needs
    // no redraw. Keys in `next` are expected to be unique. Returns whether the row count
    // changed (for the model's count signal).
    template <class Row, class SameKey, class SameContent>
    bool syncRows(QList<Row> &rows, const QList<Row> &next, SameKey sameKey, SameContent sameContent)
    {
        const qsizetype before = rows.size();
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            const bool listed = std::any_of(next.begin(), next.end(), [&](const Row &n) { return sameKey(rows[i], n); });
            if (listed) continue;
            beginRemoveRows({}, int(i), int(i));
            rows.removeAt(i);
            endRemoveRows();
        }
        for (qsizetype i = 0; i < next.size(); ++i) {
            qsizetype at = i;
            while (at < rows.size() && !sameKey(rows[at], next[i])) ++at;
            if (at == rows.size()) {
                beginInsertRows({}, int(i), int(i));
                rows.insert(i, next[i]);
                endInsertRows();
                continue;
            }
            if (at != i) {
                beginMoveRows({}, int(at), int(at), {}, int(i));
                rows.move(at, i);
                endMoveRows();
            }
            if (!sameContent(rows[i], next[i])) {
                rows[i] = next[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
        }
        return rows.size() != before;
    }
};

} // namespace norvalin
