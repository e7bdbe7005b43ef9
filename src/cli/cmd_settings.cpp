#include "cli/commands.h"
#include "cli/output.h"
#include "core/settings_service.h"
#include "history/network_labels.h"
#include "internet/internet_consent.h"
#include "internet/internet_service.h"
#include "platform/network_facts.h"
#include "services/app_services.h"

#include <algorithm>

#include <QCoreApplication>

namespace norvalin::cli {

namespace {

QString usageText()
{
    return QStringLiteral("usage: norvalin settings name NEW_NAME\n"
                          "       norvalin settings internet-test (show | revoke)\n"
                          "       norvalin settings internet-test service (URL [--ca-file PEM] | --default)\n"
                          "       norvalin settings network-name [NETWORK_ID] NAME\n"
                          "       norvalin settings network-name --clear [NETWORK_ID]");
}

// Names (or, with --clear, unnames) a network: the given one, or the one this device is on.
QCoro::Task<int> networkName(NetworkLabels *labels, QStringList args)
{
    const bool clear = !args.isEmpty() && args.first() == QStringLiteral("--clear");
    if (clear) args.removeFirst();
    if ((!clear && args.isEmpty()) || args.size() > (clear ? 1 : 2) ||
        std::any_of(args.begin(), args.end(), [](const QString &a) { return a.startsWith(QLatin1Char('-')); })) {
        printError(usageText());
        co_return kExitUsage;
    }
    std::optional<QString> networkId;
    if (args.size() == (clear ? 1 : 2)) {
        networkId = args.takeFirst().trimmed();
    } else {
        networkId = co_await currentNetworkIdentity();
        if (!networkId) {
            printError(QCoreApplication::translate("CliSettings", "norvalin: not connected to a network that can be identified; give its "
                                                     "NETWORK_ID (such as 192.168.1.0/24)"));
            co_return kExitFailed;
        }
    }
    if (clear) {
        co_await labels->remove(*networkId);
        printLine(QCoreApplication::translate("CliSettings", "Network %1: no name").arg(*networkId));
        co_return kExitOk;
    }
    const std::optional<QString> label = validatedName(args.first());
    if (!label) {
        printError(QCoreApplication::translate("CliSettings", "norvalin: the network name must be 1 to %1 characters once blanks at both ends "
                                                 "are removed")
                       .arg(kMaxDeviceNameLength));
        co_return kExitFailed;
    }
    co_await labels->setLabel(*networkId, *label);
    printLine(QCoreApplication::translate("CliSettings", "Network %1: %2").arg(*networkId, *label));
    co_return kExitOk;
}

QCoro::Task<int> setName(SettingsService *settings, QString name)
{
    const bool accepted = co_await settings->setDeviceName(name);
    if (!accepted) {
        printError(QCoreApplication::translate("CliSettings", "norvalin: the name must be 1 to %1 characters once blanks at both ends "
                                                 "are removed")
                       .arg(kMaxDeviceNameLength));
        co_return kExitFailed;
    }
    printLine(QCoreApplication::translate("CliSettings", "Device name: %1").arg(settings->deviceName()));
    co_return kExitOk;
}

QCoro::Task<int> internetTest(SettingsService *settings, QStringList args)
{
    const QString action = args.value(0);
    if (action == QStringLiteral("show") && args.size() == 1) {
        const InternetServiceCheck check = resolveInternetService(settings);
        printLine(internetNoticeTitle() + QStringLiteral("\n\n") +
                  internetNoticeParagraphs(internetNoticeHost(settings)).join(QStringLiteral("\n\n")) + QStringLiteral("\n"));
        printLine(QCoreApplication::translate("CliSettings", "Service: %1").arg(settings->internetServiceUrl()));
        if (!settings->internetCaFile().isEmpty()) {
            //: The extra certificate authority file trusted beside the system's
            printLine(QCoreApplication::translate("CliSettings", "Also trusted: %1").arg(settings->internetCaFile()));
        }
        if (!check.service) printError(QStringLiteral("norvalin: ") + check.message);
        printLine(settings->internetTestDisclosureAccepted()
                      ? QCoreApplication::translate("CliSettings", "Agreement: on record (withdraw it with: norvalin settings internet-test revoke)")
                      : QCoreApplication::translate("CliSettings", "Agreement: not given (give it with: norvalin internet --agree)"));
        co_return kExitOk;
    }
    if (action == QStringLiteral("revoke") && args.size() == 1) {
        co_await settings->revokeInternetTestDisclosure();
        printLine(QCoreApplication::translate("CliSettings", "Agreement withdrawn: the internet test will ask again before it sends anything."));
        co_return kExitOk;
    }
    if (action == QStringLiteral("service")) {
        if (args.size() == 2 && args.at(1) == QStringLiteral("--default")) {
            co_await settings->setInternetService(QString(), QString());
            printLine(QCoreApplication::translate("CliSettings", "Service: %1").arg(settings->internetServiceUrl()));
            co_return kExitOk;
        }
        QString caFile;
        if (args.size() == 4 && args.at(2) == QStringLiteral("--ca-file")) {
            caFile = args.at(3);
        } else if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
            printError(usageText());
            co_return kExitUsage;
        }
        const InternetServiceCheck check = checkInternetService(args.at(1), caFile);
        if (!check.service) {
            printError(QStringLiteral("norvalin: ") + check.message);
            co_return kExitFailed;
        }
        co_await settings->setInternetService(check.service->baseUrl, check.service->extraCaFile);
        printLine(QCoreApplication::translate("CliSettings", "Service: %1").arg(settings->internetServiceUrl()));
        co_return kExitOk;
    }
    printError(usageText());
    co_return kExitUsage;
}

} // namespace

QCoro::Task<int> settingsCommand(QStringList args)
{
    const bool name = args.size() == 2 && args.first() == QLatin1String("name");
    const bool internet = !args.isEmpty() && args.first() == QLatin1String("internet-test");
    const bool network = !args.isEmpty() && args.first() == QLatin1String("network-name");
    AppServices services; // closes the history store at the end
    if (network) {
        try {
            co_return co_await networkName(services.networkLabels(), args.mid(1));
        } catch (const std::exception &e) {
            printError(QStringLiteral("norvalin: ") + QString::fromUtf8(e.what()));
            co_return kExitFailed;
        }
    }
    if (!name && !internet) {
        printError(usageText());
        co_return kExitUsage;
    }
    SettingsService *settings = services.settings();
    try {
        co_await settings->load();
        if (name) {
            co_return co_await setName(settings, args.at(1));
        }
        co_return co_await internetTest(settings, args.mid(1));
    } catch (const std::exception &e) {
        printError(QStringLiteral("norvalin: ") + QString::fromUtf8(e.what()));
        co_return kExitFailed;
    }
}

} // namespace norvalin::cli
