#pragma once
// Which language the program speaks. Our catalogues are compiled into the resources under
// :/i18n (translations/ in the tree): German, English and the pseudo-locale en_XA. English
// always sits beneath the chosen one, so a string without a translation still comes out in
// English with its plural right ("1 minute"); Qt's own catalogue (qtbase_XX of the system's
// translations directory) is installed beside ours.
//
// People get the system's languages (QLocale::system().uiLanguages(), which follows
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG) and its locale for numbers and dates. Machine output
// (--json runs, and the tests) gets English and the C locale, so nothing a program reads
// changes with the user's language.
#include <QLocale>
#include <QString>
#include <QStringList>

namespace norvalin {

// The catalogue of ours for a list of UI languages, most wanted first ("de-DE", "en_XA",
// "fr"): the first that names one exactly (en_XA) or by its language (de), else "en".
QString catalogueFor(const QStringList &uiLanguages);

// Installs our catalogue for `uiLanguages` over the English one, and Qt's own, replacing
// those an earlier call installed; sets `locale` as the default locale. Needs the
// application object. Returns the name of our catalogue now installed ("de", "en", "en_XA").
QString installTranslations(const QStringList &uiLanguages, const QLocale &locale);

// For people: the system's languages and locale.
QString installTranslationsForPeople();
// For machine output: English and the C locale.
QString installTranslationsForMachines();

} // namespace norvalin
