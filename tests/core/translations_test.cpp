// Which catalogue is installed for which languages, and that English supplies the singular
// of every plural whenever no other catalogue answers: in this process for the lists of UI
// languages, and through the real binary for the environment variables a user sets.
#include "core/translations.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using norvalin::catalogueFor;
using norvalin::installTranslations;
using norvalin::installTranslationsForMachines;

namespace {

// A plural of ours: "  %1: %n tests" is the line of a LAN peer in `norvalin history`.
QString peerTests(int n)
{
    return QCoreApplication::translate("CliHistory", "  %1: %n tests", nullptr, n).arg(QStringLiteral("Desk"));
}

// The text our catalogue of that name gives, as a machine run would leave the process after.
QString textIn(const QString &catalogue, const char *context, const char *source)
{
    installTranslations({catalogue}, QLocale::c());
    const QString text = QCoreApplication::translate(context, source);
    installTranslationsForMachines();
    return text;
}

} // namespace

TEST(Translations, CatalogueAndPluralsForTheLanguages)
{
    struct Case {
        QStringList languages;
        const char *catalogue;
        const char *one;  // peerTests(1)
        const char *many; // peerTests(3)
    };
    const Case cases[] = {
        {{QStringLiteral("de-DE"), QStringLiteral("de")}, "de", "  Desk: 1 Test", "  Desk: 3 Tests"},
        {{QStringLiteral("de_AT")}, "de", "  Desk: 1 Test", "  Desk: 3 Tests"},
        {{QStringLiteral("fr-FR"), QStringLiteral("de-DE")}, "de", "  Desk: 1 Test", "  Desk: 3 Tests"},
        {{QStringLiteral("en-US")}, "en", "  Desk: 1 test", "  Desk: 3 tests"},
        {{QStringLiteral("C")}, "en", "  Desk: 1 test", "  Desk: 3 tests"},
        {{}, "en", "  Desk: 1 test", "  Desk: 3 tests"},
        // A language without a catalogue of ours: English, its plurals right.
        {{QStringLiteral("fr-FR"), QStringLiteral("fr")}, "en", "  Desk: 1 test", "  Desk: 3 tests"},
        {{QStringLiteral("en-XA")}, "en_XA", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.languages.join(QLatin1Char(':')).toStdString());
        EXPECT_EQ(catalogueFor(c.languages), QLatin1String(c.catalogue));
        EXPECT_EQ(installTranslations(c.languages, QLocale::c()), QLatin1String(c.catalogue));
        if (c.one) {
            EXPECT_EQ(peerTests(1), QLatin1String(c.one));
            EXPECT_EQ(peerTests(3), QLatin1String(c.many));
        } else {
            // The pseudo-locale: accented, bracketed, longer, its placeholders kept.
            const QString one = peerTests(1);
            EXPECT_TRUE(one.startsWith(QLatin1Char('[')) && one.endsWith(QLatin1Char(']'))) << one.toStdString();
            EXPECT_TRUE(one.contains(QStringLiteral("Desk: 1 ţéšţ "))) << one.toStdString();
            EXPECT_TRUE(peerTests(3).contains(QStringLiteral("Desk: 3 ţéšţš "))) << peerTests(3).toStdString();
        }
    }
    installTranslationsForMachines();
    EXPECT_EQ(peerTests(1), QStringLiteral("  Desk: 1 test"));
    EXPECT_EQ(QLocale().toString(1.5, 'f', 1), QStringLiteral("1.5"));
}

// The variables as a user sets them, read by the program itself: `norvalin history` over an
// empty store says so in the chosen language.
TEST(Translations, TheEnvironmentChoosesTheCatalogue)
{
    struct Case {
        QList<std::pair<const char *, const char *>> variables;
        const char *catalogue;
    };
    const Case cases[] = {
        {{{"LANGUAGE", "de"}}, "de"},
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "C.UTF-8"}}, "de"},
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "C"}}, "de"},
        {{{"LANGUAGE", "fr:de"}, {"LANG", "fr_FR.UTF-8"}}, "de"},
        {{{"LC_ALL", "C"}}, "en"},
        {{{"LANG", "en_US.UTF-8"}}, "en"},
        {{{"LANG", "fr_FR.UTF-8"}}, "en"},
        {{{"LANGUAGE", "en_XA"}, {"LANG", "C.UTF-8"}}, "en_XA"},
    };
    QTemporaryDir home;
    for (const Case &c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANG"}) env.remove(QLatin1String(name));
        QString label;
        for (const auto &[name, value] : c.variables) {
            env.insert(QLatin1String(name), QLatin1String(value));
            label += QStringLiteral("%1=%2 ").arg(QLatin1String(name), QLatin1String(value));
        }
        SCOPED_TRACE(label.toStdString());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        QProcess history;
        history.setProcessEnvironment(env);
        history.start(QStringLiteral(NORVALIN_BINARY), {QStringLiteral("history")});
        ASSERT_TRUE(history.waitForFinished(30000));
        EXPECT_EQ(history.exitCode(), 0) << history.readAllStandardError().toStdString();
        const QString first = QString::fromUtf8(history.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(first, textIn(QLatin1String(c.catalogue), "CliHistory", "No LAN results yet."));
    }
    EXPECT_NE(textIn(QStringLiteral("de"), "CliHistory", "No LAN results yet."), QStringLiteral("No LAN results yet."));
}
