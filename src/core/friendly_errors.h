#pragma once
// One sentence for the user about a network failure, chosen from the failure's kind and
// the words of its message. Never empty; a failure it cannot place keeps its own text.
#include "core/errors.h"

#include <QString>
#include <exception>

namespace norvalin {

QString friendlyErrorMessage(const Error &failure);
QString friendlyErrorMessage(const std::exception &failure);
QString friendlyErrorMessage(const std::exception_ptr &failure);

} // namespace norvalin
