#pragma once
// The history page as QML sees it: one card per peer (newest result, best speeds, trend,
// every stored test on request), the newest internet result with its trend, and the
// export from the bar. The lists follow the store: a stored result shows up without a
// reload.
#include "core/link_chip.h"
#include "core/speed_plot.h"
#include "history/history_copy.h"
#include "history/history_entries.h"
#include "history/history_store.h"
#include "history/peer_entries_model.h"
#include "history/peer_summary_model.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace norvalin {

// Idle latency plus what the load added; nothing when no latency under load was measured.
std::optional<double> loadedLatencyMs(const InternetHistoryEntry &entry);

// The internet results a chart draws, oldest first.
class InternetTrend {
    Q_GADGET
    QML_VALUE_TYPE(internetTrend)
    Q_PROPERTY(int count READ count CONSTANT)

public:
    InternetTrend() = default;
    explicit InternetTrend(QList<InternetHistoryEntry> oldestFirst) : m_entries(std::move(oldestFirst)) {}
    int count() const { return int(m_entries.size()); }
    const QList<InternetHistoryEntry> &entries() const { return m_entries; }
    bool operator==(const InternetTrend &other) const { return m_entries == other.m_entries; }

private:
    QList<InternetHistoryEntry> m_entries;
};

class HistoryScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::HistoryStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool exporting READ exporting NOTIFY changed)
    Q_PROPERTY(norvalin::PeerSummaryModel *peers READ peers CONSTANT)
    Q_PROPERTY(bool hasInternet READ hasInternet NOTIFY changed)
    Q_PROPERTY(QString internetHeadline READ internetHeadline NOTIFY changed)
    Q_PROPERTY(QString internetDetails READ internetDetails NOTIFY changed)
    Q_PROPERTY(QString internetGrade READ internetGrade NOTIFY changed)
    Q_PROPERTY(norvalin::InternetTrend internetTrend READ internetTrend NOTIFY changed)
    // The row of the newest internet result, to open.
    Q_PROPERTY(qint64 internetEntryId READ internetEntryId NOTIFY changed)
    // The entry opened with openEntry: its title, whether it is still loading, how the test
    // went (empty for a row kept without its series) and its latency under load.
    Q_PROPERTY(QString openedTitle READ openedTitle NOTIFY openedChanged)
    Q_PROPERTY(bool openedLoading READ openedLoading NOTIFY openedChanged)
    Q_PROPERTY(norvalin::SpeedSeriesView openedSeries READ openedSeries NOTIFY openedChanged)
    Q_PROPERTY(QString openedLatency READ openedLatency NOTIFY openedChanged)

public:
    static constexpr int kRefreshMessageMs = 4000;
    static constexpr int kExportMessageMs = 6000;

    explicit HistoryScreenState(QObject *parent = nullptr);
    ~HistoryScreenState() override;

    HistoryStore *store() const { return m_store; }
    // Setting the store starts the first load.
    void setStore(HistoryStore *store);

    bool loaded() const { return m_loaded; }
    bool exporting() const { return m_exporting; }
    PeerSummaryModel *peers() { return &m_peers; }
    bool hasInternet() const { return !m_internet.isEmpty(); }
    // The newest internet result: "412.4 / 38.2 Mbps", then ping, load and when.
    QString internetHeadline() const;
    QString internetDetails() const;
    QString internetGrade() const;
    InternetTrend internetTrend() const;
    qint64 internetEntryId() const { return m_internet.isEmpty() ? 0 : m_internet.first().id; }
    QString openedTitle() const { return m_openedTitle; }
    bool openedLoading() const { return m_openedLoading; }
    SpeedSeriesView openedSeries() const { return m_openedSeries; }
    QString openedLatency() const;

    // A pull on the list: on failure the list stays and a message says so.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void exportCsv();
    // The tests with that peer, loaded at the first call for it.
    Q_INVOKABLE norvalin::PeerEntriesModel *entriesOf(const QString &peerName);
    // Opens one stored test ("lan" or "internet" and its row's id) under a title, and loads
    // how it went; exportOpened writes it as a JSON file (or to the clipboard).
    Q_INVOKABLE void openEntry(const QString &kind, qint64 id, const QString &title);
    Q_INVOKABLE void exportOpened();

    QCoro::Task<void> loadOpened();

    QCoro::Task<void> load(bool pull);
    QCoro::Task<void> runExport();

    // The moment relative times and the export's file name are taken from (tests fix it).
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

Q_SIGNALS:
    void storeChanged();
    void changed();
    // A short message at the foot of the page, shown for durationMs.
    void message(const QString &text, int durationMs);
    void openedChanged();
    // openEntry was called: the page shows the entry.
    void entryOpened();

private:
    QCoro::Task<void> loadEntries(QPointer<PeerEntriesModel> model);
    void onResultStored();

    QPointer<HistoryStore> m_store;
    QMetaObject::Connection m_storeConnection;
    PeerSummaryModel m_peers;
    QList<InternetHistoryEntry> m_internet; // newest first
    QHash<QString, PeerEntriesModel *> m_entries;
    bool m_loaded = false;
    bool m_exporting = false;
    quint64 m_generation = 0;
    ResultKind m_openedKind = ResultKind::lan;
    qint64 m_openedId = 0;
    QString m_openedTitle;
    bool m_openedLoading = false;
    SpeedSeriesView m_openedSeries;
    quint64 m_openedGeneration = 0;
};

} // namespace norvalin
