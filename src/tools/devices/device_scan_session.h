#pragma once
// One session of scanning the local network, as the devices page and `norvalin scan` run
// it: the name browser (one for the session), the server browse beside each scan, the
// search for this device's address and a new DeviceScanner per scan, whose progress it
// hands on. What it scans with comes from outside as callables, so this folder needs
// nothing of the client role.
#include "tools/devices/subnet_sweep.h"
#include "tools/devices/mdns_name_browser.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

namespace norvalin {

struct DeviceScanSources {
    using ScannerFactory = std::function<std::unique_ptr<DeviceScanner>(
        std::optional<QString> localIp, std::optional<QString> selfName, DeviceScanner::ServerList servers,
        DeviceScanner::NameMap names)>;
    using NamesFactory = std::function<std::unique_ptr<MdnsNameBrowser>()>;

    // The browse for Norvalin servers: its start, its stop and the servers known so far.
    // Empty: no browse (and the names count as limited).
    std::function<QCoro::Task<void>()> startBrowsing;
    std::function<QCoro::Task<void>()> stopBrowsing;
    DeviceScanner::ServerList knownServers;
    // This device's LAN candidates, best first. Empty: the system's.
    std::function<QCoro::Task<QStringList>()> lanCandidates;
    // This device's name as the list shows it, read when a scan starts its sweep. Empty: none.
    std::function<QString()> deviceName;
    // The name browser of the session and the scanner of each scan. Empty: the real ones.
    NamesFactory names;
    ScannerFactory scanner;
};

class DeviceScan : public QObject {
    Q_OBJECT
public:
    // How long the server browse may take to start, and the search for this device's address.
    static constexpr std::chrono::milliseconds kBrowseLimit{5000};
    static constexpr std::chrono::milliseconds kAddressLimit{5000};

    explicit DeviceScan(DeviceScanSources sources, QObject *parent = nullptr);
    // Closes the session (see close()).
    ~DeviceScan() override;

    // One scan: starts the names and the server browse, finds this device's address and
    // sweeps its /24 with a new scanner, yielding the scanner's progress. A newer scan, a
    // cancel() or close() ends the sequence early.
    QCoro::AsyncGenerator<ScanProgress> scan();
    // Ends the running scan's sequence at its next step (the browses stay as they are).
    void cancel();
    // Stops the name browser and the server browse after a scan. Either may fail quietly;
    // dropped unawaited, it runs on by itself.
    QCoro::Task<void> stop();
    // Cancels the scan, disposes of the name browser and stops the server browse if a scan
    // started one. Nothing is started or reported after it.
    void close();

    // The current scan's server browse did not start within its limit.
    bool browseFailed() const { return m_browseFailed; }
    // Names are missing a source: the server browse failed, or the name browser started
    // without a single browse.
    bool namesLimited() const { return m_namesLimited; }

Q_SIGNALS:
    // The current scan's server browse did not start; emitted before the sweep begins.
    void browseFailedNow();
    void namesLimitedChanged();

private:
    QCoro::Task<void> startNames(quint64 run);
    void refreshNamesLimited(quint64 run);
    bool current(quint64 run) const { return !m_closed && m_run == run; }

    DeviceScanSources m_sources;
    std::unique_ptr<MdnsNameBrowser> m_names;
    std::unique_ptr<DeviceScanner> m_scanner;
    quint64 m_run = 0;
    bool m_closed = false;
    bool m_browseBegun = false;
    bool m_browseFailed = false;
    bool m_namesStarted = false;
    bool m_namesLimited = false;
};

} // namespace norvalin
