#include "history/history_preview.h"

#include "core/detached.h"
#include "core/formatting.h"
#include "core/logging.h"
#include "core/relative_time.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>

namespace norvalin {

namespace {

// A whole figure for people.
QString whole(double v) { return figureLocale().toString(qint64(std::isfinite(v) ? std::llround(v) : 0)); }

} // namespace

QString historyPreviewLine(const HistoryEntry &entry, const QDateTime &now)
{
    //: The home page's line about the newest LAN test: download/upload, the other device, how long ago ("5m ago").
    return QCoreApplication::translate("HistoryPreview", "Last test: %1/%2 Mbps with %3 • %4")
        .arg(whole(entry.dlMbps), whole(entry.ulMbps), entry.peerName, relativeTime(entry.createdAt, now));
}

QString internetPreviewLine(const InternetHistoryEntry &entry, const QDateTime &now)
{
    //: The home page's line about the newest internet test: download/upload, how long ago ("2h ago").
    return QCoreApplication::translate("HistoryPreview", "Last test: %1/%2 Mbps • %3")
        .arg(whole(entry.dlMbps), whole(entry.ulMbps), relativeTime(entry.createdAt, now));
}

HistoryPreview::HistoryPreview(QObject *parent) : QObject(parent) {}

void HistoryPreview::setStore(HistoryStore *store)
{
    if (store == m_store) return;
    m_store = store;
    Q_EMIT storeChanged();
}

void HistoryPreview::refresh()
{
    startDetached(reload(), QStringLiteral("HistoryPreview: reload")); // runs on by itself; the generation check drops answers that come too late
}

QCoro::Task<void> HistoryPreview::reload()
{
    QPointer<HistoryStore> store = m_store;
    if (!store) co_return;
    QPointer<HistoryPreview> self = this;
    const quint64 generation = ++m_generation;
    QString line;
    try {
        if (m_internet) {
            const QList<InternetHistoryEntry> entries = co_await store->internetEntries();
            if (!entries.isEmpty()) line = internetPreviewLine(entries.first());
        } else {
            const QList<HistoryEntry> entries = co_await store->allEntries(1);
            if (!entries.isEmpty()) line = historyPreviewLine(entries.first());
        }
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "history preview:" << e.what(); // the line stays empty
        line.clear();
    }
    if (!self || generation != self->m_generation) co_return;
    self->setText(line);
}

void HistoryPreview::setText(const QString &text)
{
    if (text == m_text) return;
    m_text = text;
    Q_EMIT textChanged();
}

} // namespace norvalin
