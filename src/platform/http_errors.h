#pragma once
// Turns a failed curl transfer into the application's error family, with texts that
// name what happened in the words the rest of the application matches on.
#include "core/errors.h"

#include <QByteArrayView>
#include <QUrl>
#include <curl/curl.h>

namespace norvalin {

// code: the transfer's result; detail: curl's error buffer (may be empty); osErrno: the
// transfer's CURLINFO_OS_ERRNO (0 when none); url: the request's address.
Error curlError(CURLcode code, QByteArrayView detail, long osErrno, const QUrl &url);

} // namespace norvalin
