#pragma once
// One sentence for the user about a network failure, chosen from the failure's kind and
// the codes it carries (errno, the HTTP library's result code, the HTTP status), never from
// its words, which the system may have translated. Never empty; a failure of a kind
// without a connection behind it keeps its own text. A failure that sums up another one
// (Error::cause) is worded by the codes of the one it sums up when it has none of its own.
#include "core/errors.h"

#include <QString>
#include <exception>

namespace norvalin {

// A host name that could not be looked up: the resolver's code, or the HTTP library's
// could-not-resolve results. Never decided by the text, whatever it says.
bool isNameLookupFailure(const Error &failure);

QString friendlyErrorMessage(const Error &failure);
QString friendlyErrorMessage(const std::exception &failure);
QString friendlyErrorMessage(const std::exception_ptr &failure);

// "Saving failed: {reason}." for a setting or a name whose write did not go through; the
// reason is the failure's own message.
QString savingFailedMessage(const std::exception &failure);

} // namespace norvalin
