#include "cli/cli.h"
#include "norvalin_app.h"
#include "core/settings_service.h"
#include "history/history_store.h"
#include "platform/ini_preferences.h"
#include "platform/platform_channels.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/QQmlExtensionPlugin>
#include <qcoro/qcorotask.h>

Q_IMPORT_QML_PLUGIN(NorvalinPlugin)

int main(int argc, char *argv[])
{
    norvalin::registerPlatformChannels();
    if (argc > 1) {
        return norvalin::cli::run(argc, argv);
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("norvalin"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Norvalin"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icons/norvalin.svg")));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // The settings are loaded before anything is shown; stored values that cannot be read
    // leave the defaults in place.
    norvalin::SettingsService settings(std::make_unique<norvalin::IniPreferences>());
    try {
        QCoro::waitFor(settings.load());
    } catch (const std::exception &e) {
        qWarning("settings could not be read, using the defaults: %s", e.what());
    }
    norvalin::HistoryStore history; // opens its database at the first request
    norvalin::NorvalinApp root(&settings, &history);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/Main.qml")));
    return app.exec();
}
