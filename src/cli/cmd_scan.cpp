// `norvalin scan [--json]`: the devices of this device's /24, found by connection attempts
// and the neighbour table, named from the settings, Norvalin discovery, mDNS and reverse DNS.
#include "cli/commands.h"
#include "cli/output.h"
#include "services/app_services.h"
#include "tools/devices/device_list_model.h"
#include "tools/devices/device_scan_session.h"

#include <QCoreApplication>

namespace norvalin::cli {

namespace {

nlohmann::ordered_json deviceJson(const LanDevice &d)
{
    nlohmann::ordered_json j;
    j["ip"] = d.ip.toStdString();
    j["name"] = d.name ? nlohmann::ordered_json(d.name->toStdString()) : nlohmann::ordered_json(nullptr);
    j["name_source"] = nameSourceName(d.nameSource).toStdString();
    j["hardware_address"] =
        d.hardwareAddress.isEmpty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(d.hardwareAddress.toStdString());
    j["open_ports"] = nlohmann::ordered_json::array();
    for (int p : d.openPorts) j["open_ports"].push_back(p);
    j["this_device"] = d.isSelf;
    if (d.server) {
        j["norvalin_server"] = {{"name", d.server->name.toStdString()},
                                {"model", d.server->model.toStdString()},
                                {"base_url", d.server->baseUrl().toStdString()}};
    } else {
        j["norvalin_server"] = nullptr;
    }
    return j;
}

QString progressBar(const ScanProgress &p)
{
    constexpr int width = 30;
    const int filled = p.total > 0 ? int(double(p.probed) / p.total * width) : 0;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.'));
    const QString subnet = p.scannedSubnet.value_or(QString());
    //: The live line of a scan: %1 a bar of # and ., %2 the network scanned (192.168.1.0/24)
    return p.phase == ScanPhase::resolving
        ? QCoreApplication::translate("CliScan", "[%1] %2 - looking up names, %n found", nullptr, int(p.devices.size())).arg(bar, subnet)
        : QCoreApplication::translate("CliScan", "[%1] %2 - %3 of %4 probes, %n found", nullptr, int(p.devices.size()))
              .arg(bar, subnet)
              .arg(p.probed)
              .arg(p.total);
}

void printDevices(const ScanProgress &p)
{
    if (p.probesBlocked) {
        printError(QCoreApplication::translate("CliScan", "norvalin scan: the system refused some connections; the list may be missing devices"));
    }
    printLine(QCoreApplication::translate("CliScan", "%n devices on %1:", nullptr, int(p.devices.size())).arg(p.scannedSubnet.value_or(QString())));
    for (const LanDevice &d : p.devices) {
        QStringList columns;
        columns << d.ip.leftJustified(15);
        QString name = d.name.value_or(QCoreApplication::translate("CliScan", "Unidentified device"));
        //: A device's name and where it came from ("mDNS", "reverse DNS" ...)
        if (d.nameSource != DeviceNameSource::none) name = QCoreApplication::translate("CliScan", "%1 (%2)").arg(name, deviceSourceText(d.nameSource));
        columns << name.leftJustified(36);
        columns << (d.hardwareAddress.isEmpty() ? QStringLiteral("-") : d.hardwareAddress).leftJustified(17);
        columns << (d.openPorts.isEmpty() ? QCoreApplication::translate("CliScan", "no open port") : QCoreApplication::translate("CliScan", "ports %1").arg(portListText(d.openPorts)));
        if (d.isSelf) columns << QCoreApplication::translate("CliScan", "[this device]");
        if (d.server) columns << QCoreApplication::translate("CliScan", "[Norvalin server %1]").arg(d.server->baseUrl());
        printLine(columns.join(QStringLiteral("  ")).trimmed());
    }
}

} // namespace

QCoro::Task<int> scanCommand(QStringList args)
{
    bool json = false;
    for (const QString &arg : args) {
        if (arg == QStringLiteral("--json")) {
            json = true;
        } else {
            printError(QStringLiteral("usage: norvalin scan [--json]"));
            co_return kExitUsage;
        }
    }

    AppServices services;
    if (const std::optional<QString> problem = co_await services.loadSettings()) {
        printError(QCoreApplication::translate("CliScan", "norvalin scan: settings could not be read: %1").arg(*problem));
    }

    // Names and servers are looked for side by side with the sweep.
    const std::unique_ptr<DeviceScan> scan = services.makeDeviceScan();
    QObject::connect(scan.get(), &DeviceScan::browseFailedNow, scan.get(), [] {
        printError(QCoreApplication::translate("CliScan", "norvalin scan: Norvalin servers cannot be looked for over mDNS here"));
    });
    const bool live = stderrIsTerminal();
    ScanProgress last;
    bool any = false;
    int lastQuarter = -1;
    std::optional<QString> failure;
    try {
        auto progress = scan->scan();
        for (auto it = co_await progress.begin(); it != progress.end(); co_await ++it) {
            last = *it;
            any = true;
            if (last.phase == ScanPhase::sweeping || last.phase == ScanPhase::resolving) {
                if (live) {
                    printLiveLine(progressBar(last));
                } else {
                    const int quarter = last.phase == ScanPhase::resolving ? 4
                                        : last.total > 0               ? last.probed * 4 / last.total
                                                                       : 0;
                    if (quarter != lastQuarter) {
                        lastQuarter = quarter;
                        printError(progressBar(last));
                    }
                }
            }
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    clearLiveLine();
    co_await scan->stop();

    if (failure || !any) {
        printError(QCoreApplication::translate("CliScan", "norvalin scan: %1").arg(failure.value_or(QCoreApplication::translate("CliScan", "the scan ended early"))));
        co_return kExitFailed;
    }
    if (json) {
        nlohmann::ordered_json out;
        out["subnet"] = last.scannedSubnet ? nlohmann::ordered_json(last.scannedSubnet->toStdString())
                                           : nlohmann::ordered_json(nullptr);
        out["phase"] = scanPhaseName(last.phase).toStdString();
        out["failure"] = last.failure ? nlohmann::ordered_json(scanFailureName(*last.failure).toStdString())
                                      : nlohmann::ordered_json(nullptr);
        out["probed"] = last.probed;
        out["total"] = last.total;
        out["probes_blocked"] = last.probesBlocked;
        out["devices"] = nlohmann::ordered_json::array();
        for (const LanDevice &d : last.devices) out["devices"].push_back(deviceJson(d));
        printJson(out);
    }
    if (last.failure == ScanFailure::noLanAddress) {
        printError(QCoreApplication::translate("CliScan", "norvalin scan: this device has no address on a local network to scan"));
        co_return kExitFailed;
    }
    if (last.failure == ScanFailure::permissionDenied) {
        printError(QCoreApplication::translate("CliScan", "norvalin scan: the system refused every connection to the local network"));
        co_return kExitFailed;
    }
    if (!json) printDevices(last);
    co_return kExitOk;
}

} // namespace norvalin::cli
