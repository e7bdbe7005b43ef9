#pragma once
// Puts this process into the German locale for the life of the guard, so that the C
// library's error messages (strerror and its kin) come out in German, as they do on a
// German user's machine. The guard says why when the locale or its translations are not
// installed (scripts/setup generates de_DE.UTF-8; libc-l10n holds the translations).
#include "support/env_guard.h"

#include <QString>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <optional>
#include <string>

namespace norvalin::test {

class GermanMessages {
public:
    GermanMessages()
        // LANGUAGE is read before the locale when messages are translated.
        : m_language("LANGUAGE", QByteArrayLiteral("de"))
    {
        if (const char *old = std::setlocale(LC_ALL, nullptr)) m_old = old;
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            m_unavailable = "the de_DE.UTF-8 locale is not installed (scripts/setup generates it)";
            return;
        }
        if (std::strcmp(std::strerror(EACCES), "Permission denied") == 0) {
            m_unavailable = "the C library's German messages are not installed (package libc-l10n)";
        }
    }
    ~GermanMessages()
    {
        std::setlocale(LC_ALL, m_old.empty() ? "C" : m_old.c_str());
    }
    GermanMessages(const GermanMessages &) = delete;
    GermanMessages &operator=(const GermanMessages &) = delete;

    // Empty when the messages are German; otherwise why not.
    const std::string &unavailable() const { return m_unavailable; }

private:
    EnvGuard m_language;
    std::string m_old;
    std::string m_unavailable;
};

} // namespace norvalin::test
