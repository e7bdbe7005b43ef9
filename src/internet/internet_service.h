#pragma once
// Where the internet test measures: the service's base address and the certificate
// authorities trusted for it beside the system's own.
#include "platform/http_client.h"

#include <QString>
#include <optional>

namespace norvalin {

class SettingsService;

struct InternetService {
    QString baseUrl;     // "https://host[:port]", no path, no trailing slash
    QString extraCaFile; // a readable PEM file, or empty
    QString host() const;
    HttpClientOptions clientOptions() const { return HttpClientOptions{extraCaFile}; }
};

struct InternetServiceCheck {
    std::optional<InternetService> service;
    QString error;   // when service is absent: why, in fixed English (failures and JSON carry it)
    QString message = error; // the same in the user's language, for the screens and the terminal
};

// Checks an address given by the user or the settings: https only, a host, an optional
// port, nothing else (a single trailing "/" is dropped). caFile, when given, must be a
// readable file.
InternetServiceCheck checkInternetService(const QString &url, const QString &caFile);
// The configured service.
InternetServiceCheck configuredInternetService(const SettingsService &settings);

} // namespace norvalin
