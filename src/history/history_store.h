#pragma once
// Every finished measurement on this device, in one SQLite file
// ($XDG_DATA_HOME/norvalin/norvalin_history.db). One store is shared by the whole
// application; it opens the file on its first operation and keeps the connection until
// close(). Failures (the file cannot be opened, a statement or a check fails) reach the
// caller as a norvalin::Error from the operation.
#include "core/link_info.h"
#include "core/speed_series.h"
#include "history/history_entries.h"
#include "history/network_labels.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

class SqliteDatabase;

// The optional parts of a LAN result.
struct LanResultExtras {
    bool sameHost = false;
    std::optional<LinkInfo> link;     // this device's; none: stored as NULLs
    std::optional<LinkInfo> peerLink; // the peer's kind, standard, band and rate are kept
    std::optional<SpeedSeries> series; // how the test went, kept beside the row
};

// Which table a stored series belongs to.
enum class ResultKind { lan, internet };
QString resultKindName(ResultKind kind); // "lan", "internet"
std::optional<ResultKind> resultKindFromName(const QString &name);

class HistoryStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("shared by the application root")

public:
    static constexpr int kDefaultEntryLimit = 200;
    static constexpr int kInternetEntryLimit = 500;

    // The store of the default place: the database directory of the platform layer.
    explicit HistoryStore(QObject *parent = nullptr);
    // A store of one given file.
    explicit HistoryStore(QString databasePath, QObject *parent = nullptr);
    ~HistoryStore() override;

    // The file this store opens.
    QString databasePath() const;

    // direction "sent"/"received", peerKind "app"/"browser", myRole "client"/"server".
    QCoro::Task<void> insert(QString direction, QString peerName, QString peerKind, QString myRole,
                             QString networkType, std::optional<QString> networkId, double dlMbps,
                             double ulMbps, double pingMs, double jitterMs, LanResultExtras extras = {});

    QCoro::Task<void> insertInternet(double dlMbps, double ulMbps, double pingMs, std::optional<double> jitterMs,
                                     std::optional<double> bloatMs, std::optional<QString> grade,
                                     QString networkType, std::optional<QString> networkId,
                                     std::optional<LinkInfo> link = std::nullopt,
                                     std::optional<SpeedSeries> series = std::nullopt);

    // At most limit LAN results, newest first.
    QCoro::Task<QList<HistoryEntry>> allEntries(int limit = kDefaultEntryLimit);
    // At most 500 internet results, newest first.
    QCoro::Task<QList<InternetHistoryEntry>> internetEntries();
    // One row by its id; nothing when there is none.
    QCoro::Task<std::optional<HistoryEntry>> lanEntry(qint64 id);
    QCoro::Task<std::optional<InternetHistoryEntry>> internetEntry(qint64 id);
    // The series kept with a row; nothing for a row kept without one (or no such row).
    QCoro::Task<std::optional<SpeedSeries>> series(ResultKind kind, qint64 id);
    // One summary per distinct peer name (exact, case-sensitive), most recent peer first.
    QCoro::Task<QList<PeerSummary>> peerSummaries();

    // Forgets the connection; a later operation opens the file again.
    void close();
    bool isOpen() const { return m_db != nullptr; }

    NetworkLabels &labels();

Q_SIGNALS:
    // A LAN or internet result was stored (emitted after the row is written).
    void resultStored();

private:
    SqliteDatabase &open();

    std::optional<QString> m_path; // none: ask the platform layer at open
    std::shared_ptr<SqliteDatabase> m_db;
    std::unique_ptr<NetworkLabels> m_labels;
};

} // namespace norvalin
