#include "core/friendly_errors.h"

#include <QCoreApplication>
#include <cerrno>
#include <curl/curl.h>

namespace norvalin {

namespace {

const char *const kStoppedResponding = QT_TRANSLATE_NOOP(
    "FriendlyErrors",
    "The other device stopped responding. It may have left the network, gone to sleep, or had Norvalin "
    "closed. Try again once it is back.");
const char *const kNothingAnswered = QT_TRANSLATE_NOOP(
    "FriendlyErrors",
    "Nothing answered at that address. Check the other device is still on its Start Server screen, and "
    "that both devices are on the same Wi-Fi.");
const char *const kNotReachable = QT_TRANSLATE_NOOP(
    "FriendlyErrors",
    "That address is not reachable from this network. The two devices are probably on different networks "
    "\u2014 check they are on the same Wi-Fi, and that it is not a guest network (those usually block "
    "device-to-device traffic).");
const char *const kNameNotFound = QT_TRANSLATE_NOOP(
    "FriendlyErrors",
    "That name could not be looked up. Try the other device's IP address instead of its name.");
const char *const kDropped = QT_TRANSLATE_NOOP(
    "FriendlyErrors",
    "The connection dropped part-way through. This usually means Wi-Fi wobbled or the other device closed "
    "Norvalin. Run the test again.");
const char *const kBlocked = QT_TRANSLATE_NOOP(
    "FriendlyErrors",
    "This device blocked the connection. Check Norvalin is allowed to use the local network in your system "
    "settings, then try again.");
const char *const kSecureFailed = QT_TRANSLATE_NOOP(
    "FriendlyErrors",
    "The secure connection could not be established. Try again, and check the date and time on this "
    "device are correct.");
const char *const kGeneric = QT_TRANSLATE_NOOP(
    "FriendlyErrors",
    "The connection failed. Check both devices are on the same Wi-Fi and that Norvalin is still running "
    "on the other one, then try again.");

const char *const kBusy = QT_TRANSLATE_NOOP(
    "FriendlyErrors",
    "The other device is busy running a speed test with someone else. Wait until that test has finished, then "
    "try again.");

// The status the measurement server answers with while another device holds it.
constexpr int kBusyStatus = 409;

// The sentence for the system's error code, or nothing for a code that says nothing to the user.
const char *const *sentenceForErrno(int code)
{
    switch (code) {
    case ECONNREFUSED:
        return &kNothingAnswered;
    case ETIMEDOUT:
        return &kStoppedResponding;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
        return &kNotReachable;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
        return &kDropped;
    case EACCES:
    case EPERM:
        return &kBlocked;
    default:
        return nullptr;
    }
}

// The sentence for the HTTP library's result code, for the failures it knows without an errno.
const char *const *sentenceForCurlCode(int code)
{
    switch (static_cast<CURLcode>(code)) {
    case CURLE_OPERATION_TIMEDOUT:
        return &kStoppedResponding;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return &kDropped;
    default:
        return nullptr;
    }
}

// Kinds that come from the connection itself; the rest carry a text of their own to show.
bool isConnectionFailure(Error::Kind kind)
{
    switch (kind) {
    case Error::Kind::Socket:
    case Error::Kind::HttpClient:
    case Error::Kind::Tls:
    case Error::Kind::HttpProtocol:
        return true;
    case Error::Kind::Generic:
    case Error::Kind::Timeout:
    case Error::Kind::State:
        break;
    }
    return false;
}

QString translated(const char *sentence)
{
    return QCoreApplication::translate("FriendlyErrors", sentence);
}

QString nonEmpty(const QString &text)
{
    return text.isEmpty() ? translated(kGeneric) : text;
}

// The sentence the failure's codes choose, looking through to the failure it sums up;
// nothing when no code says anything to the user.
const char *const *sentenceForCodes(const Error &failure)
{
    if (failure.kind() == Error::Kind::Timeout) return &kStoppedResponding;
    if (failure.httpStatus() == kBusyStatus) return &kBusy;
    if (isNameLookupFailure(failure)) return &kNameNotFound;
    if (const auto code = failure.osErrorCode()) {
        if (const char *const *sentence = sentenceForErrno(*code)) return sentence;
    }
    if (const auto code = failure.curlCode()) {
        if (const char *const *sentence = sentenceForCurlCode(*code)) return sentence;
    }
    if (!failure.cause()) return nullptr;
    try {
        std::rethrow_exception(failure.cause());
    } catch (const Error &cause) {
        if (const char *const *sentence = sentenceForCodes(cause)) return sentence;
        if (isConnectionFailure(cause.kind())) return cause.kind() == Error::Kind::Tls ? &kSecureFailed : &kGeneric;
    } catch (...) {
    }
    return nullptr;
}

} // namespace

bool isNameLookupFailure(const Error &failure)
{
    if (failure.lookupCode()) return true;
    const auto code = failure.curlCode();
    return code == int(CURLE_COULDNT_RESOLVE_HOST) || code == int(CURLE_COULDNT_RESOLVE_PROXY);
}

QString friendlyErrorMessage(const Error &failure)
{
    // Only codes decide: the messages are in the user's language.
    if (const char *const *sentence = sentenceForCodes(failure)) return translated(*sentence);
    if (!isConnectionFailure(failure.kind())) return nonEmpty(failure.toString());
    return translated(failure.kind() == Error::Kind::Tls ? kSecureFailed : kGeneric);
}

QString friendlyErrorMessage(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const Error *>(&failure)) return friendlyErrorMessage(*error);
    return nonEmpty(QString::fromUtf8(failure.what()));
}

QString friendlyErrorMessage(const std::exception_ptr &failure)
{
    if (!failure) return translated(kGeneric);
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return friendlyErrorMessage(e);
    } catch (...) {
        return translated(kGeneric);
    }
}

QString savingFailedMessage(const std::exception &failure)
{
    const auto *error = dynamic_cast<const Error *>(&failure);
    const QString reason = error ? error->message() : QString::fromUtf8(failure.what());
    //: %1 is the reason the storage gave, or "no reason was given".
    return QCoreApplication::translate("FriendlyErrors", "Saving failed: %1.")
        .arg(reason.isEmpty() ? QCoreApplication::translate("FriendlyErrors", "no reason was given") : reason);
}

} // namespace norvalin
