#include "core/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

namespace norvalin {

namespace {

// Ours; "en" is also the fallback beneath every other.
const QStringList &catalogues()
{
    static const QStringList names = {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("en_XA")};
    return names;
}

QString catalogueFile(const QString &name)
{
    return QStringLiteral(":/i18n/norvalin_%1.qm").arg(name);
}

// The translators installed now, so that a later call can take them out again.
std::vector<std::unique_ptr<QTranslator>> &installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

bool install(const QString &file)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file) || !QCoreApplication::installTranslator(translator.get())) return false;
    installed().push_back(std::move(translator));
    return true;
}

} // namespace

QString catalogueFor(const QStringList &uiLanguages)
{
    for (QString wanted : uiLanguages) {
        wanted.replace(QLatin1Char('-'), QLatin1Char('_'));
        for (const QString &name : catalogues()) {
            if (wanted.compare(name, Qt::CaseInsensitive) == 0) return name;
        }
        // The language alone ("de_AT" is German); en_XA only by its whole name.
        const QString language = wanted.section(QLatin1Char('_'), 0, 0).toLower();
        if (catalogues().contains(language)) return language;
    }
    return QStringLiteral("en");
}

QString installTranslations(const QStringList &uiLanguages, const QLocale &locale)
{
    for (const auto &translator : installed()) QCoreApplication::removeTranslator(translator.get());
    installed().clear();

    const QString name = catalogueFor(uiLanguages);
    // The last one installed is asked first: English at the bottom, ours on top.
    install(catalogueFile(QStringLiteral("en")));
    if (name != QStringLiteral("en")) install(catalogueFile(name));
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (name != QStringLiteral("en_XA")) install(qtDir + QStringLiteral("/qtbase_%1.qm").arg(language));
    QLocale::setDefault(locale);
    return name;
}

QString installTranslationsForPeople()
{
    const QLocale system = QLocale::system();
    return installTranslations(system.uiLanguages(), system);
}

QString installTranslationsForMachines()
{
    return installTranslations({QStringLiteral("en")}, QLocale::c());
}

} // namespace norvalin
