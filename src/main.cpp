#include "cli/cli.h"
#include "core/translations.h"
#include "norvalin_app.h"
#include "platform/platform_channels.h"
#include "services/app_services.h"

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
    norvalin::installTranslationsForPeople();
    QGuiApplication::setApplicationName(QStringLiteral("norvalin"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Norvalin"));
    QGuiApplication::setApplicationVersion(QStringLiteral(NORVALIN_VERSION));
    // The desktop entry's name: Wayland compositors match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.norvalin.Norvalin"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icons/norvalin.svg")));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // The settings are loaded before anything is shown; stored values that cannot be read
    // leave the defaults in place.
    norvalin::AppServices services;
    if (const std::optional<QString> failure = QCoro::waitFor(services.loadSettings())) {
        qWarning("settings could not be read, using the defaults: %s", qPrintable(*failure));
    }
    norvalin::NorvalinApp root(&services);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/Main.qml")));
    return app.exec();
}
