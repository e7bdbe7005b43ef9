#include "cli/commands.h"
#include "cli/output.h"
#include "core/settings_service.h"
#include "platform/ini_preferences.h"

namespace norvalin::cli {

QCoro::Task<int> settingsCommand(QStringList args)
{
    if (args.size() != 2 || args.first() != QLatin1String("name")) {
        printError(QStringLiteral("usage: norvalin settings name NEW_NAME"));
        co_return kExitUsage;
    }
    SettingsService settings(std::make_unique<IniPreferences>());
    try {
        co_await settings.load();
        const bool accepted = co_await settings.setDeviceName(args.at(1));
        if (!accepted) {
            printError(QStringLiteral("norvalin: the name must be 1 to %1 characters once blanks at both ends "
                                      "are removed")
                           .arg(kMaxDeviceNameLength));
            co_return kExitFailed;
        }
    } catch (const std::exception &e) {
        printError(QStringLiteral("norvalin: ") + QString::fromUtf8(e.what()));
        co_return kExitFailed;
    }
    printLine(QStringLiteral("Device name: %1").arg(settings.deviceName()));
    co_return kExitOk;
}

} // namespace norvalin::cli
