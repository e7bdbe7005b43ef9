#pragma once
// The home page's one line about the newest LAN result:
// "Last test: 412/388 Mbps with Study PC • 5m ago", or nothing.
#include "history/history_entries.h"
#include "history/history_store.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace norvalin {

QString historyPreviewLine(const HistoryEntry &entry, const QDateTime &now = QDateTime::currentDateTime());
// The internet tile's line about the newest internet result: "Last test: 312/41 Mbps • 2h ago".
QString internetPreviewLine(const InternetHistoryEntry &entry, const QDateTime &now = QDateTime::currentDateTime());

class HistoryPreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::HistoryStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // The newest internet result instead of the newest LAN result.
    Q_PROPERTY(bool internet READ internet WRITE setInternet NOTIFY textChanged)

public:
    explicit HistoryPreview(QObject *parent = nullptr);

    // Without a store the line stays empty.
    HistoryStore *store() const { return m_store; }
    void setStore(HistoryStore *store);
    QString text() const { return m_text; }
    bool internet() const { return m_internet; }
    void setInternet(bool internet) { m_internet = internet; }

    // Asks the store again for the newest result; a failed query shows nothing.
    Q_INVOKABLE void refresh();
    QCoro::Task<void> reload();

Q_SIGNALS:
    void storeChanged();
    void textChanged();

private:
    void setText(const QString &text);

    QPointer<HistoryStore> m_store;
    QString m_text;
    bool m_internet = false;
    quint64 m_generation = 0;
};

} // namespace norvalin
