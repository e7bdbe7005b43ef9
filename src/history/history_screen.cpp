#include "history/history_screen.h"

#include "core/latency_wording.h"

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

namespace {

// Figures for people: "412.4" in English, "412,4" in German.
QString oneDecimal(double value) { return figureLocale().toString(std::isfinite(value) ? value : 0.0, 'f', 1); }
QString wholeMs(double value) { return figureLocale().toString(qint64(std::isfinite(value) ? std::llround(value) : 0)); }

} // namespace

QString peerCountLine(const PeerSummary &summary, const QDateTime &now)
{
    //: A history card's second line: how many tests were run with that device, then how long ago the newest was ("2m ago").
    return QCoreApplication::translate("HistoryScreen", "%n tests • last %1", "", summary.testCount)
        .arg(relativeTime(summary.latest.createdAt, now));
}

QString peerKindWords(const QString &peerKind)
{
    //: The kind of peer of a history card: the other device ran Norvalin.
    if (peerKind == QStringLiteral("app")) return QCoreApplication::translate("HistoryScreen", "app");
    //: The kind of peer of a history card: the other device tested from a web browser.
    if (peerKind == QStringLiteral("browser")) return QCoreApplication::translate("HistoryScreen", "browser");
    return peerKind;
}

QString directionWords(const QString &direction)
{
    //: A history entry's direction: this device ran the test against the other one.
    if (direction == QStringLiteral("sent")) return QCoreApplication::translate("HistoryScreen", "sent");
    //: A history entry's direction: the other device ran the test against this one.
    if (direction == QStringLiteral("received")) return QCoreApplication::translate("HistoryScreen", "received");
    return direction;
}

QStringList peerChips(const HistoryEntry &latest)
{
    QStringList chips{peerKindWords(latest.peerKind),
                      directionWords(latest.direction == QStringLiteral("sent") ? QStringLiteral("sent")
                                                                                : QStringLiteral("received"))};
    //: A chip on a history card: the test ran between two programs on this one device.
    if (latest.sameHost) chips << QCoreApplication::translate("HistoryScreen", "same device");
    return chips;
}

QString entryTitle(const HistoryEntry &entry)
{
    return QStringLiteral("%1 / %2 Mbps").arg(oneDecimal(entry.dlMbps), oneDecimal(entry.ulMbps));
}

QString entrySubtitle(const HistoryEntry &entry, const QDateTime &now)
{
    // Separate facts side by side, each worded on its own.
    QStringList parts{directionWords(entry.direction), relativeTime(entry.createdAt, now)};
    if (entry.sameHost) parts << QCoreApplication::translate("HistoryScreen", "same device");
    parts << entry.link.displaySummary();
    return parts.join(QStringLiteral(" • "));
}

std::optional<double> loadedLatencyMs(const InternetHistoryEntry &entry)
{
    if (!entry.bloatMs || !std::isfinite(*entry.bloatMs)) return std::nullopt;
    return entry.pingMs + *entry.bloatMs;
}

// ---- PeerSummaryModel

int PeerSummaryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QHash<int, QByteArray> PeerSummaryModel::roleNames() const
{
    return {{PeerNameRole, "peerName"},   {CountLineRole, "countLine"},       {DownloadRole, "download"},
            {BestDownloadRole, "bestDownload"}, {UploadRole, "upload"},       {BestUploadRole, "bestUpload"},
            {PingRole, "ping"},           {LinkRole, "link"},                 {NetworkLabelRole, "networkLabel"},
            {SameHostRole, "sameHost"},   {TrendRole, "trend"},               {ChipsRole, "chips"}};
}

QVariant PeerSummaryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count()) return {};
    const Row &row = m_rows.at(index.row());
    const PeerSummary &s = row.summary;
    const HistoryEntry &latest = s.latest;
    switch (role) {
    case PeerNameRole: return s.peerName;
    case CountLineRole: return row.countLine;
    case DownloadRole: return QStringLiteral("%1 Mbps").arg(oneDecimal(latest.dlMbps));
    //: Under a history card's speed: the best speed of all tests with that device.
    case BestDownloadRole: return tr("best %1").arg(oneDecimal(s.bestDlMbps));
    case UploadRole: return QStringLiteral("%1 Mbps").arg(oneDecimal(latest.ulMbps));
    case BestUploadRole: return tr("best %1").arg(oneDecimal(s.bestUlMbps));
    case PingRole: return tr("Ping %1 ms").arg(wholeMs(latest.pingMs));
    case LinkRole: return QVariant::fromValue(LinkView(latest.link));
    case NetworkLabelRole: return latest.networkLabel.value_or(QString());
    case SameHostRole: return latest.sameHost;
    case TrendRole: {
        QList<double> oldestFirst = s.recentDlMbps;
        std::reverse(oldestFirst.begin(), oldestFirst.end());
        return QVariant::fromValue(oldestFirst);
    }
    case ChipsRole: return peerChips(latest);
    }
    return {};
}

void PeerSummaryModel::update(const QList<PeerSummary> &summaries, const QDateTime &now)
{
    QList<Row> next;
    next.reserve(summaries.size());
    for (const PeerSummary &summary : summaries) next.append(Row{summary, peerCountLine(summary, now)});
    // A card that stays keeps its delegate.
    const auto samePeer = [](const Row &a, const Row &b) { return a.summary.peerName == b.summary.peerName; };
    const auto sameFigures = [](const Row &a, const Row &b) {
        return a.summary.testCount == b.summary.testCount && a.summary.latest == b.summary.latest &&
               a.summary.bestDlMbps == b.summary.bestDlMbps && a.summary.bestUlMbps == b.summary.bestUlMbps &&
               a.summary.recentDlMbps == b.summary.recentDlMbps && a.countLine == b.countLine;
    };
    if (syncRows(m_rows, next, samePeer, sameFigures)) Q_EMIT countChanged();
}

// ---- PeerEntriesModel

PeerEntriesModel::PeerEntriesModel(QString peerName, QObject *parent)
    : QAbstractListModel(parent)
    , m_peerName(std::move(peerName))
{
}

int PeerEntriesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QHash<int, QByteArray> PeerEntriesModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {NoteRole, "note"}, {LatencyRole, "latency"}, {EntryIdRole, "entryId"}};
}

QVariant PeerEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size()) return {};
    const HistoryEntry &e = m_entries.at(index.row());
    switch (role) {
    case TitleRole: return entryTitle(e);
    case SubtitleRole: return entrySubtitle(e, m_now);
    case NoteRole: return e.link.note.value_or(QString()).trimmed();
    case LatencyRole: return QStringLiteral("%1 ms").arg(wholeMs(e.pingMs));
    case EntryIdRole: return e.id;
    }
    return {};
}

void PeerEntriesModel::setEntries(const QList<HistoryEntry> &all, const QDateTime &now)
{
    QList<HistoryEntry> kept;
    for (const HistoryEntry &e : all) {
        if (e.peerName == m_peerName) kept.push_back(e);
    }
    beginResetModel();
    m_entries = std::move(kept);
    m_now = now;
    endResetModel();
    if (m_loading) {
        m_loading = false;
        Q_EMIT loadingChanged();
    }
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
    return QStringLiteral("%1 / %2 Mbps").arg(oneDecimal(e.dlMbps), oneDecimal(e.ulMbps));
}

QString HistoryScreenState::internetDetails() const
{
    if (m_internet.isEmpty()) return {};
    const InternetHistoryEntry &e = m_internet.first();
    // Separate facts side by side, each worded on its own.
    QStringList parts{tr("Ping %1 ms").arg(wholeMs(e.pingMs))};
    if (const std::optional<double> loaded = loadedLatencyMs(e)) {
        //: The round trip while the connection was busy with the download and upload.
        parts << tr("%1 ms under load").arg(wholeMs(*loaded));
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
