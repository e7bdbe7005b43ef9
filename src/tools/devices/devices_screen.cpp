#include "tools/devices/devices_screen.h"

#include "core/detached.h"
#include "core/blocked_notice.h"
#include "core/formatting.h"
#include "core/logging.h"

#include <QLocale>
#include <algorithm>

namespace norvalin {

DevicesScreenState::DevicesScreenState(QObject *parent) : QObject(parent) {}

DevicesScreenState::~DevicesScreenState()
{
    close();
}

void DevicesScreenState::setSources(DevicesScreenSources *sources)
{
    if (sources == m_sources) return;
    m_sources = sources;
    Q_EMIT sourcesChanged();
}

// ---- Scans

void DevicesScreenState::start()
{
    if (m_started || m_closed) return;
    m_started = true;
    if (!m_sources || !m_sources->makeScan) {
        qCWarning(lcTools) << "DevicesScreenState: no scan sources; nothing is scanned";
        return;
    }
    m_scan = m_sources->makeScan();
    connect(m_scan.get(), &DeviceScan::namesLimitedChanged, this, &DevicesScreenState::refreshNamesLimited);
    beginScan();
}

void DevicesScreenState::rescan()
{
    if (!m_started || m_closed || !m_scan) return;
    m_scanning = true;
    redraw();
    m_scan->cancel(); // its sequence ends on its own; the newer generation ignores it
    beginScan();
}

void DevicesScreenState::beginScan()
{
    const quint64 generation = ++m_generation;
    m_scanning = true;
    m_progress.reset();
    m_namesLimited = false;
    redraw();
    startDetached(follow(generation, m_scan->scan()), QStringLiteral("DevicesScreenState: scan"));
}

QCoro::Task<void> DevicesScreenState::follow(quint64 generation, QCoro::AsyncGenerator<ScanProgress> sequence)
{
    QPointer<DevicesScreenState> self(this);
    try {
        for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) {
            if (!self || !current(generation)) co_return;
            m_progress = *it;
            redraw();
        }
    } catch (const std::exception &e) {
        if (self) qCDebug(lcTools).noquote() << QStringLiteral("DevicesScreenState: scan failed: ") + QString::fromUtf8(e.what());
    }
    if (!self || !current(generation)) co_return;
    endScan(generation); // also after an error: the progress display ends
}

void DevicesScreenState::endScan(quint64 generation)
{
    if (!current(generation)) return;
    m_scanning = false;
    if (m_scan) {
        startDetached(m_scan->stop(), QStringLiteral("DevicesScreenState: stopping the scan")); // runs on by itself
    }
    redraw();
}

void DevicesScreenState::refreshNamesLimited()
{
    if (m_closed || !m_scan) return;
    const bool limited = m_scan->namesLimited();
    if (limited == m_namesLimited) return;
    m_namesLimited = limited;
    Q_EMIT changed();
}

void DevicesScreenState::close()
{
    if (m_closed) return;
    m_closed = true;
    ++m_generation;
    if (m_scan) {
        m_scan->disconnect(this);
        m_scan->close();
    }
    m_scan.reset();
}

void DevicesScreenState::stage(std::optional<ScanProgress> progress, bool scanning, bool namesLimited)
{
    ++m_generation;
    if (m_scan) m_scan->cancel();
    m_progress = std::move(progress);
    m_scanning = scanning;
    m_namesLimited = namesLimited;
    redraw();
}

void DevicesScreenState::testDevice(int row)
{
    if (!m_sources || !m_sources->testServer || row < 0 || row >= m_devices.count()) return;
    const LanDevice &device = m_devices.device(row);
    if (!deviceTestable(device)) return;
    m_sources->testServer(*device.server);
    Q_EMIT liveTestRequested();
}

void DevicesScreenState::redraw()
{
    m_devices.update(m_progress && !m_progress->failure ? m_progress->devices : QList<LanDevice>());
    Q_EMIT changed();
}

// ---- Wording

QString DevicesScreenState::progressText() const
{
    if (!m_progress) return tr("Working out which network this device is on...");
    if (m_progress->phase == ScanPhase::resolving) return tr("Looking up names for the devices that answered...");
    if (!m_progress->scannedSubnet) return tr("Checking the local network...");
    //: The scan's progress: %1 is the network ("192.168.1.0/24"), %2 how many of the %n connection attempts are done.
    return tr("Checking %1 - %2 of %n probes", "", m_progress->total)
        .arg(*m_progress->scannedSubnet, figureLocale().toString(m_progress->probed));
}

double DevicesScreenState::progressFraction() const
{
    if (!m_progress || m_progress->total <= 0) return 0;
    return std::clamp(double(m_progress->probed) / m_progress->total, 0.0, 1.0);
}

DevicesScreenState::Failure DevicesScreenState::failure() const
{
    if (!m_progress || !m_progress->failure) return Failure::None;
    return *m_progress->failure == ScanFailure::noLanAddress ? Failure::NoLanAddress : Failure::PermissionDenied;
}

QString DevicesScreenState::failureTitle() const
{
    switch (failure()) {
    case Failure::None: return {};
    case Failure::NoLanAddress: return tr("No local network to scan");
    case Failure::PermissionDenied: return localNetworkBlockedTitle();
    }
    return {};
}

QString DevicesScreenState::failureText() const
{
    switch (failure()) {
    case Failure::None: return {};
    case Failure::NoLanAddress:
        return tr(
            "This device doesn't have an address on a Wi-Fi or Ethernet network right now. A cellular-only "
            "connection, or a VPN that carries all traffic, gives Norvalin no local network to look at. Connect to "
            "Wi-Fi or plug in an Ethernet cable and scan again.");
    case Failure::PermissionDenied: return localNetworkBlockedText();
    }
    return {};
}

bool DevicesScreenState::probesBlocked() const { return m_progress && m_progress->probesBlocked; }

bool DevicesScreenState::nothingElse() const
{
    if (!m_progress || m_progress->phase != ScanPhase::done) return false;
    return std::all_of(m_progress->devices.begin(), m_progress->devices.end(),
                       [](const LanDevice &device) { return device.isSelf; });
}

QString DevicesScreenState::namesLimitedTitle() const { return tr("Device names are limited"); }

QString DevicesScreenState::namesLimitedText() const
{
    return tr(
        "Norvalin could not start an mDNS browse on this device, so the names devices publish about themselves are "
        "unavailable. A VPN that carries all traffic, a firewall or a Wi-Fi network that keeps its clients on separate "
        "segments, and a device with no mDNS service of its own all look exactly like this. The addresses below are "
        "still real; many of them will simply have no name.");
}

QString DevicesScreenState::blockedTitle() const { return tr("Some checks were blocked"); }

QString DevicesScreenState::blockedText() const
{
    return tr(
        "The operating system refused some connections to the local network, so this list may be missing devices. It "
        "is not a complete picture of the network.");
}

QString DevicesScreenState::nothingElseTitle() const { return tr("Nothing else answered"); }

QString DevicesScreenState::nothingElseText() const
{
    return tr(
        "No other address on this network answered on the ports Norvalin checks, and nothing announced itself over "
        "mDNS. That does not mean the network is empty: devices that ignore unknown connections are invisible to this "
        "kind of scan, and some networks keep clients on separate segments so they cannot see each other at all.");
}

QString DevicesScreenState::methodNote() const
{
    const std::optional<QString> subnet = m_progress ? m_progress->scannedSubnet : std::nullopt;
    const QString ports = portListText(QList<int>(DeviceScanner::kPorts.begin(), DeviceScanner::kPorts.end()));
    const QString snapshot = tr("This is a snapshot from the moment you asked, not continuous monitoring — Norvalin "
                                "is not watching your network between scans.");
    QString method;
    if (subnet) {
        //: %1 is the network scanned ("192.168.1.0/24"), %2 the ports checked ("80, 443, 22").
        method = tr("Norvalin checked %1: the 254 addresses in the local range, on ports %2, and asks mDNS and reverse "
                    "DNS for names. A device that ignores all of those will not appear. Where this device's neighbour "
                    "table knows a device's hardware address, it is shown; Norvalin does not guess the manufacturer "
                    "from it.")
                     .arg(*subnet, ports);
    } else {
        //: %1 is the list of ports checked ("80, 443, 22").
        method = tr("Norvalin checks the 254 addresses in the local range, on ports %1, and asks mDNS and reverse DNS "
                    "for names. A device that ignores all of those will not appear. Where this device's neighbour "
                    "table knows a device's hardware address, it is shown; Norvalin does not guess the manufacturer "
                    "from it.")
                     .arg(ports);
    }
    // Two paragraphs.
    return snapshot + QStringLiteral("\n\n") + method;
}

} // namespace norvalin
