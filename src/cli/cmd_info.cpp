#include "cli/commands.h"
#include "cli/output.h"
#include "core/lan_addresses.h"
#include "core/link_probe.h"
#include "core/settings_service.h"
#include "platform/network_facts.h"
#include "services/app_services.h"

#include <QCoreApplication>

namespace norvalin::cli {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

void printText(const SettingsService &settings, const QStringList &candidates,
               const std::optional<QString> &identity, const QString &type, const LinkInfo &link)
{
    QStringList addresses = candidates;
    //: After the address this device would announce, among the others it has
    if (!addresses.isEmpty()) addresses.first() = QCoreApplication::translate("CliInfo", "%1 (best)").arg(addresses.first());
    const auto row = [](const QString &label, const QString &value) {
        printLine(QStringLiteral("%1 %2").arg(label.leftJustified(16), value));
    };
    //: No address, no network
    const QString none = QCoreApplication::translate("CliInfo", "none");
    row(QCoreApplication::translate("CliInfo", "Device name:"), settings.deviceName());
    row(QCoreApplication::translate("CliInfo", "LAN addresses:"), addresses.isEmpty() ? none : addresses.join(QStringLiteral(", ")));
    row(QCoreApplication::translate("CliInfo", "Network:"), identity.value_or(none));
    row(QCoreApplication::translate("CliInfo", "Network type:"), type);
    row(QCoreApplication::translate("CliInfo", "Link:"), link.displaySummary());
    if (link.note) row(QString(), *link.note);
    row(QCoreApplication::translate("CliInfo", "Internet test:"), settings.internetTestDisclosureAccepted() ? QCoreApplication::translate("CliInfo", "agreed")
                                                                                   : QCoreApplication::translate("CliInfo", "not agreed"));
}

} // namespace

QCoro::Task<int> infoCommand(QStringList args)
{
    bool json = false;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--json")) {
            json = true;
        } else {
            printError(QStringLiteral("usage: norvalin info [--json]"));
            co_return kExitUsage;
        }
    }

    AppServices services;
    SettingsService &settings = *services.settings();
    QStringList candidates;
    try {
        co_await settings.load();
        candidates = co_await detectLanIpv4Candidates();
    } catch (const std::exception &e) {
        printError(QStringLiteral("norvalin: ") + QString::fromUtf8(e.what()));
        co_return kExitFailed;
    }
    const std::optional<QString> identity =
        candidates.isEmpty() ? std::nullopt : networkIdentityForIpv4(candidates.first());
    QString type = QStringLiteral("unknown");
    try {
        type = co_await currentNetworkType();
    } catch (const std::exception &) {
        // Not knowing the kind of connection is an answer in itself.
    }
    const LinkInfo link = co_await services.linkProbe()->current();

    if (!json) {
        printText(settings, candidates, identity, type, link);
        co_return kExitOk;
    }
    nlohmann::ordered_json out;
    out["device_name"] = utf8(settings.deviceName());
    out["lan_candidates"] = nlohmann::ordered_json::array();
    for (const QString &address : candidates) out["lan_candidates"].push_back(utf8(address));
    out["network_identity"] = identity ? nlohmann::ordered_json(utf8(*identity)) : nlohmann::ordered_json(nullptr);
    out["network_type"] = utf8(type);
    out["link"] = link.toJson();
    out["link_summary"] = utf8(link.summary());
    out["internet_test_agreed"] = settings.internetTestDisclosureAccepted();
    printJson(out);
    co_return kExitOk;
}

} // namespace norvalin::cli
