#pragma once
// The user's own names for networks, keyed by the network identity text that every
// stored result carries. Kept in the history database; the history queries join them
// in when they read, so a rename applies to all past results at once.
#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace norvalin {

class SqliteDatabase;

// Network identity and label pairs, in the order the database gives them; each
// identity appears once.
using NetworkLabelMap = QList<std::pair<QString, QString>>;

class NetworkLabels {
public:
    // open gives the history store's connection, opening the file when needed.
    explicit NetworkLabels(std::function<SqliteDatabase &()> open);

    QCoro::Task<NetworkLabelMap> all();
    // Stores the pair, replacing an earlier label of the same network. The label is
    // stored as given: callers trim and check it.
    QCoro::Task<void> setLabel(QString networkId, QString label);
    // Deletes the network's label; no error when it has none.
    QCoro::Task<void> remove(QString networkId);

private:
    std::function<SqliteDatabase &()> m_open;
};

} // namespace norvalin
