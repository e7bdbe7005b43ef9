#pragma once
// Texts that the command line's JSON output carries as well as the screens are worded from
// one source for two readers: a person gets them translated and with the locale's numbers;
// JSON gets the fixed English and C numbers that scripts read, whatever the locale.
#include <QCoreApplication>
#include <QLocale>
#include <QString>

namespace norvalin {

enum class Reader { person, json };

class Wording {
public:
    constexpr Wording(const char *context, Reader reader) : m_context(context), m_reader(reader) {}

    // source: marked with QT_TRANSLATE_NOOP under this wording's context.
    QString text(const char *source) const
    {
        return m_reader == Reader::person ? QCoreApplication::translate(m_context, source) : QString::fromUtf8(source);
    }
    // source: a "%n" plural marked with QT_TRANSLATE_N_NOOP; englishOne: its English form for 1,
    // which JSON gets, and so does a person when no catalogue has the text.
    QString counted(const char *source, const char *englishOne, int n) const
    {
        const QString english = QString::fromUtf8(n == 1 ? englishOne : source).replace(QStringLiteral("%n"), QString::number(n));
        if (m_reader == Reader::json) return english;
        const QString translated = QCoreApplication::translate(m_context, source, nullptr, n);
        const bool untranslated = translated == QString::fromUtf8(source).replace(QStringLiteral("%n"), QString::number(n));
        return untranslated ? english : translated;
    }
    QString decimal(double value, int decimals) const
    {
        return m_reader == Reader::person ? QLocale().toString(value, 'f', decimals)
                                          : QString::number(value, 'f', decimals);
    }

private:
    const char *m_context;
    Reader m_reader;
};

} // namespace norvalin
