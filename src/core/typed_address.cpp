#include "core/typed_address.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>

namespace norvalin {

std::optional<int> parsePort(const QString &text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    // Leading zeros do not count towards the length, so a long run of digits cannot overflow.
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits[first] == u'0') ++first;
    const QString significant = digits.mid(first);
    if (significant.size() > 5) return std::nullopt;
    const int port = significant.toInt();
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

std::optional<TypedHostProblem> typedHostProblem(const QString &text)
{
    const QString host = text.trimmed();
    if (host.isEmpty()) return TypedHostProblem::empty;
    if (host.contains(QLatin1Char('/'))) return TypedHostProblem::schemeOrPath;
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9._\\-:\\[\\]]+$"));
    // A link-local IPv6 address names its interface after a "%" ("fe80::1%eth0").
    static const QRegularExpression zoned(QStringLiteral("^\\[?[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*%[A-Za-z0-9._\\-]+\\]?$"));
    if (!shape.match(host).hasMatch() && !zoned.match(host).hasMatch()) return TypedHostProblem::notAHost;
    return std::nullopt;
}

QString typedHostProblemText(TypedHostProblem problem)
{
    switch (problem) {
    case TypedHostProblem::empty:
        return QCoreApplication::translate("TypedAddress", "Enter a host name or IP address to probe.");
    case TypedHostProblem::schemeOrPath:
        return QCoreApplication::translate("TypedAddress", "Enter just a host, with no scheme or path — \"router.lan\", "
                                                           "not \"https://router.lan/status\".");
    case TypedHostProblem::notAHost:
        break;
    }
    return QCoreApplication::translate("TypedAddress", "That does not look like a host name or IP address.");
}

std::optional<QString> typedHostError(const QString &text)
{
    const std::optional<TypedHostProblem> problem = typedHostProblem(text);
    if (!problem) return std::nullopt;
    return typedHostProblemText(*problem);
}

} // namespace norvalin
