#include "history/history_screen.h"

#include "core/latency_copy.h"

#include "core/detached.h"
#include "core/formatting.h"
#include "core/logging.h"
#include "core/relative_time.h"
#include "history/history_export.h"
#include "history/history_store.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace norvalin {

std::optional<double> loadedLatencyMs(const InternetHistoryEntry &entry)
{
    if (!entry.bloatMs || !std::isfinite(*entry.bloatMs)) return std::nullopt;
    return entry.pingMs + *entry.bloatMs;
}

// ---- HistoryScreenState

HistoryScreenState::HistoryScreenState(QObject *parent) : QObject(parent) {}

HistoryScreenState::~HistoryScreenState() = default;

void HistoryScreenState::setStore(HistoryStore *store)
{
    if (store == m_store) return;
    QObject::disconnect(m_storeConnection);
    m_store = store;
    if (store) {
        m_storeConnection = connect(store, &HistoryStore::resultStored, this, &HistoryScreenState::onResultStored);
    }
    Q_EMIT storeChanged();
    if (store) startDetached(load(false), QStringLiteral("HistoryScreenState: load"));
}

void HistoryScreenState::onResultStored()
{
    // A result stored while the page is open: the cards and the details follow it.
    startDetached(load(false), QStringLiteral("HistoryScreenState: load"));
    for (PeerEntriesModel *model : std::as_const(m_entries)) {
        if (!model->loading()) startDetached(loadEntries(model), QStringLiteral("HistoryScreenState: entries load"));
    }
}

QCoro::Task<void> HistoryScreenState::load(bool pull)
{
    QPointer<HistoryScreenState> self = this;
    QPointer<HistoryStore> store = m_store;
    if (!store) co_return;
    const quint64 generation = ++m_generation;
    std::optional<QList<PeerSummary>> summaries;
    QList<InternetHistoryEntry> internet;
    try {
        summaries = co_await store->peerSummaries();
        if (!store) co_return;
        internet = co_await store->internetEntries();
    } catch (const std::exception &e) {
        qCWarning(lcHistory).noquote() << "HistoryScreen: load failed:" << e.what();
        summaries.reset();
    }
    if (!self || generation != self->m_generation) co_return;
    if (!summaries) {
        if (pull) Q_EMIT self->message(tr("Couldn't refresh history."), kRefreshMessageMs);
        if (self->m_loaded) co_return;
        summaries.emplace(); // a failing first load reads as no tests
    }
    self->m_peers.update(*summaries, self->clock());
    self->m_internet = internet;
    self->m_loaded = true;
    Q_EMIT self->changed();
}

void HistoryScreenState::refresh() { startDetached(load(true), QStringLiteral("HistoryScreenState: load")); }

QString HistoryScreenState::internetHeadline() const
{
    if (m_internet.isEmpty()) return {};
    const InternetHistoryEntry &e = m_internet.first();
    return QStringLiteral("%1 / %2 Mbps").arg(historyDecimal(e.dlMbps), historyDecimal(e.ulMbps));
}

QString HistoryScreenState::internetDetails() const
{
    if (m_internet.isEmpty()) return {};
    const InternetHistoryEntry &e = m_internet.first();
    // Separate facts side by side, each worded on its own.
    QStringList parts{tr("Ping %1 ms").arg(historyWholeMs(e.pingMs))};
    if (const std::optional<double> loaded = loadedLatencyMs(e)) {
        //: The round trip while the connection was busy with the download and upload.
        parts << tr("%1 ms under load").arg(historyWholeMs(*loaded));
    }
    parts << relativeTime(e.createdAt, clock());
    if (e.networkLabel) parts << *e.networkLabel;
    return parts.join(QStringLiteral(" • "));
}

QString HistoryScreenState::internetGrade() const
{
    return m_internet.isEmpty() ? QString() : m_internet.first().grade.value_or(QString());
}

InternetTrend HistoryScreenState::internetTrend() const
{
    QList<InternetHistoryEntry> oldestFirst = m_internet;
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    return InternetTrend(std::move(oldestFirst));
}

PeerEntriesModel *HistoryScreenState::entriesOf(const QString &peerName)
{
    if (PeerEntriesModel *model = m_entries.value(peerName)) return model;
    auto *model = new PeerEntriesModel(peerName, this);
    m_entries.insert(peerName, model);
    startDetached(loadEntries(model), QStringLiteral("HistoryScreenState: entries load"));
    return model;
}

QCoro::Task<void> HistoryScreenState::loadEntries(QPointer<PeerEntriesModel> model)
{
    QPointer<HistoryScreenState> self = this;
    QPointer<HistoryStore> store = m_store;
    if (!store || !model) co_return;
    try {
        const QList<HistoryEntry> all = co_await store->allEntries();
        if (self && model) model->setEntries(all, self->clock());
    } catch (const std::exception &e) {
        qCWarning(lcHistory).noquote() << "HistoryScreen: detail load failed:" << e.what();
    }
}

void HistoryScreenState::exportCsv() { startDetached(runExport(), QStringLiteral("HistoryScreenState: export")); }

QCoro::Task<void> HistoryScreenState::runExport()
{
    if (m_exporting || !m_store) co_return;
    QPointer<HistoryScreenState> self = this;
    QPointer<HistoryStore> store = m_store;
    m_exporting = true;
    Q_EMIT changed();
    const QString text = co_await exportHistory(*store, clock());
    if (!self) co_return;
    self->m_exporting = false;
    Q_EMIT self->changed();
    Q_EMIT self->message(text, kExportMessageMs);
}

QString HistoryScreenState::openedLatency() const
{
    const LatencyUnderLoadSummary summary = LatencyUnderLoad::summarize(m_openedSeries.series().latency);
    QStringList lines;
    for (const QString &line : {latencyBloatLine(summary), latencyMediansLine(summary), roundTripsLine(summary)}) {
        if (!line.isEmpty()) lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void HistoryScreenState::openEntry(const QString &kind, qint64 id, const QString &title)
{
    m_openedKind = resultKindFromName(kind).value_or(ResultKind::lan);
    m_openedId = id;
    m_openedTitle = title;
    m_openedSeries = {};
    m_openedLoading = true;
    Q_EMIT openedChanged();
    Q_EMIT entryOpened();
    startDetached(loadOpened(), QStringLiteral("HistoryScreenState: opened entry load"));
}

QCoro::Task<void> HistoryScreenState::loadOpened()
{
    QPointer<HistoryScreenState> self = this;
    QPointer<HistoryStore> store = m_store;
    const quint64 generation = ++m_openedGeneration;
    std::optional<SpeedSeries> series;
    if (store) {
        try {
            series = co_await store->series(m_openedKind, m_openedId);
        } catch (const std::exception &e) {
            qCWarning(lcHistory).noquote() << "HistoryScreen: series load failed:" << e.what();
        }
    }
    if (!self || generation != self->m_openedGeneration) co_return;
    self->m_openedSeries = SpeedSeriesView(series.value_or(SpeedSeries{}));
    self->m_openedLoading = false;
    Q_EMIT self->openedChanged();
}

void HistoryScreenState::exportOpened()
{
    QPointer<HistoryScreenState> self = this;
    QPointer<HistoryStore> store = m_store;
    if (!store || m_openedId <= 0) return;
    const StoredTestId test{m_openedKind, m_openedId};
    startDetached(
        [](QPointer<HistoryScreenState> self, QPointer<HistoryStore> store, StoredTestId test,
           QDateTime now) -> QCoro::Task<void> {
            const QString text = co_await exportStoredTest(*store, test, now);
            if (self) Q_EMIT self->message(text, kExportMessageMs);
        }(self, store, test, clock()),
        QStringLiteral("HistoryScreenState: test export"));
}

} // namespace norvalin
