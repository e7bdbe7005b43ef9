#pragma once
// A stand-in for a foreign catalogue: for the life of the guard every translated text comes
// out marked "[de] " and the default locale is German (decimal comma), so a test can tell the
// words for people from the fixed ones of JSON without a compiled catalogue.
#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace norvalin::test {

class MarkingTranslator : public QTranslator {
public:
    MarkingTranslator() : m_locale(QLocale())
    {
        QCoreApplication::installTranslator(this);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~MarkingTranslator() override
    {
        QCoreApplication::removeTranslator(this);
        QLocale::setDefault(m_locale);
    }
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QStringLiteral("[de] ") + QString::fromUtf8(source);
    }

private:
    QLocale m_locale;
};

} // namespace norvalin::test
