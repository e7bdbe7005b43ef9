#pragma once
// Browses common DNS-SD service types and keeps the best human name seen for each IPv4
// address, for the device scanner's list. Starts and stops run strictly one after another.
#include "core/serial_queue.h"
#include "platform/dns_sd.h"
#include "tools/devices/mdns_names.h"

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
