// Entry point of every test executable: a QGuiApplication on the offscreen platform
// (so QML and painting work without a display), in English with the C locale as machine
// output is (a test that wants German installs it for itself), then GoogleTest.
// NORVALIN_TEST_LANGUAGE (de, en_XA) runs them in that language and its locale instead: the
// pictures of scripts/screenshots in German or the pseudo-locale.
#include "core/translations.h"
#include "platform/platform_channels.h"

#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(NorvalinPlugin)

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    if (const QString language = qEnvironmentVariable("NORVALIN_TEST_LANGUAGE"); !language.isEmpty())
        norvalin::installTranslations({language}, QLocale(language));
    else
        norvalin::installTranslationsForMachines();
    norvalin::registerPlatformChannels();
    return RUN_ALL_TESTS();
}
