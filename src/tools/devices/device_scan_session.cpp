#include "tools/devices/device_scan_session.h"

#include "core/detached.h"
#include "platform/network_facts.h"
#include "platform/wait_point.h"

namespace norvalin {

namespace {

// Runs on by itself; a failure to stop is of no interest here.
QCoro::Task<void> quietly(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

QCoro::Task<void> stopNames(MdnsNameBrowser *names)
{
    if (!names) co_return;
    co_await quietly(names->stop());
}

QCoro::Task<void> stopBrowse(std::function<QCoro::Task<void>()> stopBrowsing)
{
    if (!stopBrowsing) co_return;
    co_await quietly(stopBrowsing());
}

// The browser goes once everything queued on it has ended: its own chain of starts and
// stops still refers to it.
QCoro::Task<void> retire(std::unique_ptr<MdnsNameBrowser> browser)
{
    browser->dispose();
    co_await quietly(browser->stop());
}

} // namespace

DeviceScan::DeviceScan(DeviceScanSources sources, QObject *parent) : QObject(parent), m_sources(std::move(sources))
{
    if (!m_sources.lanCandidates) m_sources.lanCandidates = &detectLanIpv4Candidates;
    if (!m_sources.names) m_sources.names = [] { return std::make_unique<MdnsNameBrowser>(); };
    if (!m_sources.scanner) {
        m_sources.scanner = [](std::optional<QString> localIp, std::optional<QString> selfName,
                               DeviceScanner::ServerList servers, DeviceScanner::NameMap names) {
            return std::make_unique<DeviceScanner>(std::move(localIp), std::move(selfName), std::move(servers),
                                                   std::move(names));
        };
    }
}

DeviceScan::~DeviceScan() { close(); }

QCoro::AsyncGenerator<ScanProgress> DeviceScan::scan()
{
    QPointer<DeviceScan> self(this);
    if (m_closed) co_return;
    cancel();
    const quint64 run = m_run;
    m_browseFailed = false;
    m_namesStarted = false;
    if (m_namesLimited) {
        m_namesLimited = false;
        Q_EMIT namesLimitedChanged();
    }
    if (!m_names) m_names = m_sources.names();
    {
        startDetached(startNames(run), QStringLiteral("DeviceScan: name browse")); // goes on beside the scan
    }

    bool browsing = false;
    if (m_sources.startBrowsing) {
        m_browseBegun = true;
        browsing = co_await finishedWithin(m_sources.startBrowsing(), kBrowseLimit);
        if (!self || !current(run)) co_return;
    }
    if (!browsing) {
        m_browseFailed = true;
        Q_EMIT browseFailedNow();
        if (!self || !current(run)) co_return;
    }
    refreshNamesLimited(run);

    const std::optional<QStringList> candidates = co_await valueWithin(m_sources.lanCandidates(), kAddressLimit);
    if (!self || !current(run)) co_return;
    const std::optional<QString> localIp =
        candidates && !candidates->isEmpty() ? std::optional<QString>(candidates->first()) : std::nullopt;
    const QString deviceName = m_sources.deviceName ? m_sources.deviceName().trimmed() : QString();
    const std::optional<QString> selfName = deviceName.isEmpty() ? std::nullopt : std::optional<QString>(deviceName);

    QPointer<MdnsNameBrowser> names(m_names.get());
    DeviceScanner::ServerList servers = m_sources.knownServers;
    if (!servers) servers = [] { return QList<DiscoveredServer>(); };
    m_scanner = m_sources.scanner(localIp, selfName, std::move(servers),
                                  [names] { return names ? names->names() : QMap<QString, QString>(); });
    QCoro::AsyncGenerator<ScanProgress> sequence = m_scanner->scan();
    for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) {
        if (!self || !current(run)) co_return;
        ScanProgress progress = *it;
        co_yield progress;
        if (!self || !current(run)) co_return;
    }
}

void DeviceScan::cancel()
{
    ++m_run; // a scan still looking for its browse or address ends there
    if (m_scanner) m_scanner->cancel();
    m_scanner.reset(); // its sequence ends on its own
}

QCoro::Task<void> DeviceScan::stop()
{
    // Both begin at once; the browser outlives its own stop (see retire).
    QCoro::Task<void> names = stopNames(m_names.get());
    QCoro::Task<void> browse = stopBrowse(m_sources.stopBrowsing);
    co_await std::move(names);
    co_await std::move(browse);
}

void DeviceScan::close()
{
    if (m_closed) return;
    m_closed = true;
    cancel();
    if (m_names) {
        startDetached(retire(std::move(m_names)), QStringLiteral("DeviceScan: retiring the name browser"));
    }
    if (m_browseBegun) {
        startDetached(stopBrowse(m_sources.stopBrowsing), QStringLiteral("DeviceScan: stopping the server browse"));
    }
}

QCoro::Task<void> DeviceScan::startNames(quint64 run)
{
    QPointer<DeviceScan> self(this);
    if (!m_names) co_return;
    co_await quietly(m_names->start());
    if (!self || !current(run)) co_return;
    m_namesStarted = true;
    refreshNamesLimited(run);
}

void DeviceScan::refreshNamesLimited(quint64 run)
{
    if (!current(run)) return;
    const bool limited = m_browseFailed || (m_namesStarted && m_names && !m_names->anyStarted());
    if (limited == m_namesLimited) return;
    m_namesLimited = limited;
    Q_EMIT namesLimitedChanged();
}

} // namespace norvalin
