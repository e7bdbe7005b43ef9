#pragma once
// Browses common DNS-SD service types and keeps the best human name seen for each IPv4
// address, for the device scanner's list. Starts and stops run strictly one after another.
#include "core/serial_queue.h"
#include "platform/dns_sd.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace norvalin {

// The TXT entries as UTF-8 texts; entries without a value or with invalid UTF-8 are left out.
QMap<QString, QString> txtStrings(const DnsSdTxt &txt);

// A readable name from an instance name and its TXT texts: "fn" when set; otherwise the
// instance name, with a leading "{12 hex digits}@" dropped; nothing for an empty name or an
// opaque identifier of hexadecimal digits and dashes.
std::optional<QString> friendlyMdnsName(const std::optional<QString> &instanceName, const QMap<QString, QString> &txt);

// The name map from the services of each browse, in priority order: the first name an
// address gets wins; only IPv4 addresses count.
QMap<QString, QString> mdnsNamesFrom(const QList<QList<DnsSdFoundService>> &servicesByPriority);

class MdnsNameBrowser : public QObject {
    Q_OBJECT
public:
    using StartBrowse = std::function<QCoro::Task<std::unique_ptr<ServiceBrowseHandle>>(QString type)>;
    using StopBrowse = std::function<QCoro::Task<void>(std::unique_ptr<ServiceBrowseHandle> browse)>;

    static QStringList defaultServiceTypes();

    // Empty types, start or stop mean the defaults: the list above and the Avahi daemon.
    explicit MdnsNameBrowser(QStringList serviceTypes = {}, StartBrowse startFn = {}, StopBrowse stopFn = {},
                             std::chrono::milliseconds startTimeout = std::chrono::seconds(5),
                             QObject *parent = nullptr);
    ~MdnsNameBrowser() override;

    // Starts a browse per type, one after another; a type that fails or takes longer than
    // the start time-out is skipped. Nothing when already running.
    QCoro::Task<void> start();
    // Stops every browse and empties the names. Nothing when not running.
    QCoro::Task<void> stop();
    // No more notifications; stops browsing with any error ignored.
    void dispose();

    bool anyStarted() const { return !m_browses.empty(); }
    const QMap<QString, QString> &names() const { return m_names; }
    const QStringList &serviceTypes() const { return m_types; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> doStart();
    QCoro::Task<void> doStop();
    void rebuild();

    QStringList m_types;
    StartBrowse m_startFn;
    StopBrowse m_stopFn;
    std::chrono::milliseconds m_startTimeout;
    std::vector<std::pair<QString, std::unique_ptr<ServiceBrowseHandle>>> m_browses; // in type order
    QMap<QString, QString> m_names;
    bool m_running = false;
    bool m_disposed = false;
    SerialQueue m_chain;
};

} // namespace norvalin
