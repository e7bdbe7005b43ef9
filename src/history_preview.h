#pragma once
// The home page's one line about the newest LAN result:
// "Last test: 412/388 Mbps with Study PC • 5m ago", or nothing.
#include "history/history_entries.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace norvalin {

class HistoryStore;

QString historyPreviewLine(const HistoryEntry &entry, const QDateTime &now = QDateTime::currentDateTime());
// The internet tile's line about the newest internet result: "Last test: 312/41 Mbps • 2h ago".
QString internetPreviewLine(const InternetHistoryEntry &entry, const QDateTime &now = QDateTime::currentDateTime());

class HistoryPreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // The newest internet result instead of the newest LAN result.
    Q_PROPERTY(bool internet READ internet WRITE setInternet NOTIFY textChanged)

public:
    // Without a store, the root's history store is used.
    explicit HistoryPreview(QObject *parent = nullptr);

    void setStore(HistoryStore *store) { m_store = store; }
    QString text() const { return m_text; }
    bool internet() const { return m_internet; }
    void setInternet(bool internet) { m_internet = internet; }

    // Asks the store again for the newest result; a failed query shows nothing.
    Q_INVOKABLE void refresh();
    QCoro::Task<void> reload();

Q_SIGNALS:
    void textChanged();

private:
    void setText(const QString &text);

    HistoryStore *m_store = nullptr;
    QString m_text;
    bool m_internet = false;
    quint64 m_generation = 0;
};

} // namespace norvalin
