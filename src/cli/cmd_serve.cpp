#include "cli/commands.h"
#include "cli/output.h"
#include "core/errors.h"
#include "core/formatting.h"
#include "core/settings_service.h"
#include "platform/termination_signals.h"
#include "server/foreground_keeper.h"
#include "server/server_controller.h"
#include "server/start_serving.h"
#include "services/app_services.h"

#include <qcoro/qcorosignal.h>

#include <QCoreApplication>

#include <QLocale>

namespace norvalin::cli {

namespace {

QString figures(const TestResultRecord &r)
{
    const QLocale locale = figureLocale();
    return QCoreApplication::translate("CliServe", "download %1 Mbps, upload %2 Mbps, ping %3 ms, jitter %4 ms")
        .arg(locale.toString(r.dlMbps, 'f', 1), locale.toString(r.ulMbps, 'f', 1), locale.toString(r.pingMs, 'f', 2),
             locale.toString(r.jitterMs, 'f', 2));
}

nlohmann::ordered_json optionalText(const std::optional<QString> &text)
{
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json(nullptr);
}

} // namespace

QCoro::Task<int> serveCommand(QStringList args)
{
    std::optional<QString> name;
    bool json = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--json")) {
            json = true;
        } else if (args[i] == QStringLiteral("--name") && i + 1 < args.size()) {
            name = validatedName(args[++i]);
            if (!name) {
                printError(QCoreApplication::translate("CliServe", "norvalin serve: the name must be 1 to 64 characters"));
                co_return kExitUsage;
            }
        } else {
            printError(QStringLiteral("usage: norvalin serve [--name NAME] [--json]"));
            co_return kExitUsage;
        }
    }

    AppServices services;
    if (name) {
        services.overrideDeviceName(name);
    } else if (const std::optional<QString> failure = co_await services.loadSettings()) {
        printError(QCoreApplication::translate("CliServe", "norvalin serve: settings could not be read (%1); using the default name").arg(*failure));
    }
    if (const QByteArray first = qgetenv("NORVALIN_SERVER_FIRST_PORT"); !first.isEmpty()) {
        // Lets tests and the lab run several servers side by side on one machine.
        services.adjustServer([firstPort = first.toInt()](ServerController::Collaborators &deps) {
            deps.serverFactory = [firstPort](ProtocolHandlers handlers) {
                auto server = std::make_unique<NorvalinServer>(std::move(handlers));
                server->firstPort = firstPort;
                server->lastPort = firstPort + (kLastServerPort - kFirstServerPort);
                return server;
            };
        });
    }
    ServerController &controller = *services.serverController();
    TerminationSignals signals;

    QObject::connect(&controller, &ServerController::resultReceived, &controller, [json](const TestResultRecord &record) {
        if (json) {
            nlohmann::ordered_json event;
            event["event"] = "result";
            const nlohmann::ordered_json wire = record.toJson();
            for (const auto &[key, value] : wire.items()) event[key] = value;
            event["peer_address"] = optionalText(record.peerAddress);
            printJson(event);
        } else {
            //: %1 the tester's address, %2 its name, %3 its kind (as it sends it), %4 the figures
            printLine(QCoreApplication::translate("CliServe", "Result from %1: %2 (%3): %4")
                          .arg(record.peerAddress.value_or(QCoreApplication::translate("CliServe", "unknown")), record.deviceName,
                               record.clientKind, figures(record)));
        }
    });
    auto tester = std::make_shared<std::optional<QString>>();
    QObject::connect(&controller, &ServerController::changed, &controller, [&controller, json, tester] {
        if (controller.state() != ServerController::State::running) return;
        const std::optional<QString> owner = controller.busyOwnerIp();
        if (owner == *tester) return;
        *tester = owner;
        if (json) {
            printJson({{"event", "testing"}, {"address", optionalText(owner)}});
        } else if (owner) {
            printLine(QCoreApplication::translate("CliServe", "Testing now: %1").arg(*owner));
        } else {
            printLine(QCoreApplication::translate("CliServe", "Testing finished"));
        }
    });

    auto keeper = std::make_shared<RealForegroundKeeper>(ForegroundReason::server);
    if (!co_await startServingAwake(&controller, keeper)) {
        printError(controller.errorMessage().value_or(QStringLiteral("the server could not start")));
        co_return kExitFailed;
    }

    const QString url = controller.serverUrl().value_or(QStringLiteral("http://127.0.0.1:%1").arg(*controller.port()));
    if (json) {
        printJson({{"event", "listening"}, {"url", url.toStdString()}, {"port", *controller.port()}});
    } else {
        printLine(QCoreApplication::translate("CliServe", "Serving on %1").arg(url));
    }
    co_await qCoro(&signals, &TerminationSignals::received);
    controller.dispose();
    co_await controller.stop();
    co_await keeper->disengage();
    co_return kExitOk;
}

} // namespace norvalin::cli
