#include "core/friendly_errors.h"

#include <array>

namespace norvalin {

namespace {

const QString kStoppedResponding = QStringLiteral(
    "The other device stopped responding. It may have left the network, gone to sleep, or had Norvalin "
    "closed. Try again once it is back.");
const QString kNothingAnswered = QStringLiteral(
    "Nothing answered at that address. Check the other device is still on its Start Server screen, and "
    "that both devices are on the same Wi-Fi.");
const QString kNotReachable = QStringLiteral(
    "That address is not reachable from this network. The two devices are probably on different networks "
    "\u2014 check they are on the same Wi-Fi, and that it is not a guest network (those usually block "
    "device-to-device traffic).");
const QString kNameNotFound = QStringLiteral(
    "That name could not be looked up. Try the other device's IP address instead of its name.");
const QString kDropped = QStringLiteral(
    "The connection dropped part-way through. This usually means Wi-Fi wobbled or the other device closed "
    "Norvalin. Run the test again.");
const QString kBlocked = QStringLiteral(
    "This device blocked the connection. Check Norvalin is allowed to use the local network in your system "
    "settings, then try again.");
const QString kSecureFailed = QStringLiteral(
    "The secure connection could not be established. Try again, and check the date and time on this "
    "device are correct.");
const QString kGeneric = QStringLiteral(
    "The connection failed. Check both devices are on the same Wi-Fi and that Norvalin is still running "
    "on the other one, then try again.");

struct Rule {
    std::array<const char *, 4> fragments; // unused places are null
    const QString &sentence;
};

// Checked in order; the first rule with a fragment in the lower-cased text wins.
const std::array<Rule, 6> kRules = {{
    {{"connection refused", "errno = 61"}, kNothingAnswered},
    {{"timed out", "timeout"}, kStoppedResponding},
    {{"network is unreachable", "no route to host", "unreachable"}, kNotReachable},
    {{"failed host lookup", "nodename nor servname", "name or service not known"}, kNameNotFound},
    {{"connection reset", "connection closed", "broken pipe", "software caused connection abort"}, kDropped},
    {{"permission denied", "operation not permitted"}, kBlocked},
}};

// The words of the failure that the rules look at; empty for kinds that carry none.
QString messageText(const Error &failure)
{
    switch (failure.kind()) {
    case Error::Kind::HttpClient:
    case Error::Kind::Tls:
    case Error::Kind::HttpProtocol:
        return failure.message();
    case Error::Kind::Socket:
        if (failure.osErrorCode()) {
            return QStringLiteral("%1 %2 errno = %3")
                .arg(failure.message(), failure.osErrorMessage())
                .arg(*failure.osErrorCode());
        }
        return failure.message();
    case Error::Kind::Generic:
    case Error::Kind::Timeout:
    case Error::Kind::State:
        break;
    }
    return {};
}

QString nonEmpty(const QString &text)
{
    return text.isEmpty() ? kGeneric : text;
}

} // namespace

QString friendlyErrorMessage(const Error &failure)
{
    if (failure.kind() == Error::Kind::Timeout) return kStoppedResponding;
    const QString text = messageText(failure).toLower();
    if (text.isEmpty()) return nonEmpty(failure.toString());
    for (const Rule &rule : kRules) {
        for (const char *fragment : rule.fragments) {
            if (fragment && text.contains(QLatin1String(fragment))) return rule.sentence;
        }
    }
    return failure.kind() == Error::Kind::Tls ? kSecureFailed : kGeneric;
}

QString friendlyErrorMessage(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const Error *>(&failure)) return friendlyErrorMessage(*error);
    return nonEmpty(QString::fromUtf8(failure.what()));
}

QString friendlyErrorMessage(const std::exception_ptr &failure)
{
    if (!failure) return kGeneric;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return friendlyErrorMessage(e);
    } catch (...) {
        return kGeneric;
    }
}

} // namespace norvalin
