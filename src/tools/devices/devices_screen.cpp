#include "tools/devices/devices_screen.h"

#include "core/logging.h"
#include "platform/network_facts.h"
#include "platform/wait_point.h"
#include "core/blocked_notice.h"

namespace norvalin {

namespace {

using std::chrono::milliseconds;

std::function<void(DevicesScreenState &)> &eachAdjustment()
{
    static std::function<void(DevicesScreenState &)> adjust;
    return adjust;
}

// A task that is waited for at most a limit but runs to its end regardless.
template <typename T>
struct Tracked {
    bool done = false;
    bool ok = false;
    std::optional<T> value;
    WaitPoint point;
};

QCoro::Task<void> track(QCoro::Task<void> task, std::shared_ptr<Tracked<bool>> out)
{
    try {
        co_await std::move(task);
        out->ok = true;
    } catch (...) {
    }
    out->done = true;
    out->point.notify();
}

QCoro::Task<void> trackList(QCoro::Task<QStringList> task, std::shared_ptr<Tracked<QStringList>> out)
{
    try {
        out->value = co_await std::move(task);
        out->ok = true;
    } catch (...) {
    }
    out->done = true;
    out->point.notify();
}

// True when the task finished without an error within the limit.
QCoro::Task<bool> finishedWithin(QCoro::Task<void> task, milliseconds limit)
{
    auto tracked = std::make_shared<Tracked<bool>>();
    {
        auto running = track(std::move(task), tracked);
        Q_UNUSED(running);
    }
    co_await tracked->point.until([&tracked] { return tracked->done; }, limit);
    co_return tracked->done && tracked->ok;
}

// Runs on by itself; failures of stopping are of no interest here.
QCoro::Task<void> stopQuietly(QPointer<ClientController> controller)
{
    if (!controller) co_return;
    try {
        co_await controller->stopBrowsing();
    } catch (...) {
    }
}

// The browser goes once everything queued on it has ended: its own chain of starts and
// stops still refers to it.
QCoro::Task<void> retire(std::unique_ptr<MdnsNameBrowser> browser)
{
    browser->dispose();
    try {
        co_await browser->stop();
    } catch (...) {
    }
}

QString portList()
{
    QStringList ports;
    for (int port : DeviceScanner::kPorts) ports << QString::number(port);
    return ports.join(QStringLiteral(", "));
}

} // namespace

DevicesScreenState::DevicesScreenState(QObject *parent)
    : QObject(parent)
    , scannerFactory([](std::optional<QString> localIp, std::optional<QString> selfName,
                        DeviceScanner::ServerList servers, DeviceScanner::NameMap names) {
        return std::make_unique<DeviceScanner>(std::move(localIp), std::move(selfName), std::move(servers),
                                               std::move(names));
    })
    , namesFactory([] { return std::make_unique<MdnsNameBrowser>(); })
    , lanCandidates(&detectLanIpv4Candidates)
{
}

DevicesScreenState::~DevicesScreenState()
{
    close();
}

void DevicesScreenState::adjustEach(std::function<void(DevicesScreenState &)> adjust)
{
    eachAdjustment() = std::move(adjust);
}

void DevicesScreenState::setController(ClientController *controller)
{
    if (controller == m_controller) return;
    m_controller = controller;
    Q_EMIT sourcesChanged();
}

void DevicesScreenState::setSettings(SettingsService *settings)
{
    if (settings == m_settings) return;
    m_settings = settings;
    Q_EMIT sourcesChanged();
}

// ---- Scans

void DevicesScreenState::start()
{
    if (m_started || m_closed) return;
    m_started = true;
    if (eachAdjustment()) eachAdjustment()(*this);
    m_names = namesFactory();
    beginScan();
}

void DevicesScreenState::rescan()
{
    if (!m_started || m_closed) return;
    m_scanning = true;
    redraw();
    if (m_scanner) m_scanner->cancel();
    m_scanner.reset(); // its sequence ends on its own; the newer generation ignores it
    beginScan();
}

void DevicesScreenState::beginScan()
{
    const quint64 generation = ++m_generation;
    m_scanning = true;
    m_progress.reset();
    m_namesLimited = false;
    m_discoveryFailed = false;
    m_namesStarted = false;
    redraw();
    auto names = startNames(generation);
    Q_UNUSED(names);
    auto scan = runScan(generation);
    Q_UNUSED(scan);
}

QCoro::Task<void> DevicesScreenState::startNames(quint64 generation)
{
    QPointer<DevicesScreenState> self(this);
    if (!m_names) co_return;
    try {
        co_await m_names->start();
    } catch (...) {
    }
    if (!self || !current(generation)) co_return;
    m_namesStarted = true;
    refreshNamesSignal(generation);
}

QCoro::Task<void> DevicesScreenState::runScan(quint64 generation)
{
    QPointer<DevicesScreenState> self(this);
    QPointer<ClientController> controller = m_controller;

    bool browsing = false;
    if (controller) browsing = co_await finishedWithin(controller->startBrowsing(), kBrowseLimit);
    if (!self || !current(generation)) co_return;
    if (!browsing) m_discoveryFailed = true;
    refreshNamesSignal(generation);

    const std::optional<QString> localIp = co_await findLocalAddress();
    if (!self || !current(generation)) co_return;

    const QString deviceName = m_settings ? m_settings->deviceName().trimmed() : QString();
    const std::optional<QString> selfName = deviceName.isEmpty() ? std::nullopt : std::optional<QString>(deviceName);
    QPointer<MdnsNameBrowser> names(m_names.get());
    m_scanner = scannerFactory(
        localIp, selfName,
        [controller] { return controller ? controller->knownServers() : QList<DiscoveredServer>(); },
        [names] { return names ? names->names() : QMap<QString, QString>(); });
    QCoro::AsyncGenerator<ScanProgress> sequence = m_scanner->scan();
    co_await follow(generation, std::move(sequence));
}

QCoro::Task<std::optional<QString>> DevicesScreenState::findLocalAddress()
{
    auto tracked = std::make_shared<Tracked<QStringList>>();
    {
        auto running = trackList(lanCandidates(), tracked);
        Q_UNUSED(running);
    }
    co_await tracked->point.until([&tracked] { return tracked->done; }, kAddressLimit);
    if (!tracked->done || !tracked->ok || !tracked->value || tracked->value->isEmpty()) co_return std::nullopt;
    const QString best = tracked->value->first();
    co_return best;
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
    if (m_names) {
        auto stopping = m_names->stop();
        Q_UNUSED(stopping);
    }
    auto stopping = stopQuietly(m_controller);
    Q_UNUSED(stopping);
    redraw();
}

void DevicesScreenState::refreshNamesSignal(quint64 generation)
{
    if (!current(generation)) return;
    const bool limited = m_discoveryFailed || (m_namesStarted && m_names && !m_names->anyStarted());
    if (limited == m_namesLimited) return;
    m_namesLimited = limited;
    Q_EMIT changed();
}

void DevicesScreenState::close()
{
    if (m_closed) return;
    m_closed = true;
    ++m_generation;
    if (m_scanner) m_scanner->cancel();
    m_scanner.reset();
    if (m_names) {
        auto retiring = retire(std::move(m_names));
        Q_UNUSED(retiring);
    }
    if (m_started) {
        auto stopping = stopQuietly(m_controller);
        Q_UNUSED(stopping);
    }
}

void DevicesScreenState::stage(std::optional<ScanProgress> progress, bool scanning, bool namesLimited)
{
    ++m_generation;
    if (m_scanner) m_scanner->cancel();
    m_progress = std::move(progress);
    m_scanning = scanning;
    m_namesLimited = namesLimited;
    redraw();
}

void DevicesScreenState::testDevice(int row)
{
    if (!m_controller || row < 0 || row >= m_devices.count()) return;
    const LanDevice &device = m_devices.device(row);
    if (!deviceTestable(device)) return;
    m_controller->select(*device.server);
    auto running = m_controller->runTest(); // runs on by itself; the live page follows the controller
    Q_UNUSED(running);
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
    if (!m_progress) return QStringLiteral("Working out which network this device is on...");
    if (m_progress->phase == ScanPhase::resolving) return QStringLiteral("Looking up names for the devices that answered...");
    if (!m_progress->scannedSubnet) return QStringLiteral("Checking the local network...");
    return QStringLiteral("Checking %1 - %2 of %3 probes")
        .arg(*m_progress->scannedSubnet)
        .arg(m_progress->probed)
        .arg(m_progress->total);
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
    case Failure::NoLanAddress: return QStringLiteral("No local network to scan");
    case Failure::PermissionDenied: return localNetworkBlockedTitle();
    }
    return {};
}

QString DevicesScreenState::failureText() const
{
    switch (failure()) {
    case Failure::None: return {};
    case Failure::NoLanAddress:
        return QStringLiteral(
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

QString DevicesScreenState::namesLimitedTitle() const { return QStringLiteral("Device names are limited"); }

QString DevicesScreenState::namesLimitedText() const
{
    return QStringLiteral(
        "Norvalin could not start an mDNS browse on this device, so the names devices publish about themselves are "
        "unavailable. A VPN that carries all traffic, a firewall or a Wi-Fi network that keeps its clients on separate "
        "segments, and a device with no mDNS service of its own all look exactly like this. The addresses below are "
        "still real; many of them will simply have no name.");
}

QString DevicesScreenState::blockedTitle() const { return QStringLiteral("Some checks were blocked"); }

QString DevicesScreenState::blockedText() const
{
    return QStringLiteral(
        "The operating system refused some connections to the local network, so this list may be missing devices. It "
        "is not a complete picture of the network.");
}

QString DevicesScreenState::nothingElseTitle() const { return QStringLiteral("Nothing else answered"); }

QString DevicesScreenState::nothingElseText() const
{
    return QStringLiteral(
        "No other address on this network answered on the ports Norvalin checks, and nothing announced itself over "
        "mDNS. That does not mean the network is empty: devices that ignore unknown connections are invisible to this "
        "kind of scan, and some networks keep clients on separate segments so they cannot see each other at all.");
}

QString DevicesScreenState::methodNote() const
{
    const std::optional<QString> subnet = m_progress ? m_progress->scannedSubnet : std::nullopt;
    const QString checks = subnet ? QStringLiteral("Norvalin checked %1:").arg(*subnet) : QStringLiteral("Norvalin checks");
    return QStringLiteral(
               "This is a snapshot from the moment you asked, not continuous monitoring \u2014 Norvalin is not watching "
               "your network between scans.\n\n%1 the 254 addresses in the local range, on ports %2, and asks mDNS and "
               "reverse DNS for names. A device that ignores all of those will not appear. Where this device's "
               "neighbour table knows a device's hardware address, it is shown; Norvalin does not guess the "
               "manufacturer from it.")
        .arg(checks, portList());
}

} // namespace norvalin
