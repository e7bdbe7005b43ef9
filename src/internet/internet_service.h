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
// The public service, measured when nothing else is configured.
InternetService defaultInternetService();

// What a command gives instead of the setting (--service URL, --ca-file PEM).
struct InternetServiceOverride {
    std::optional<QString> url;    // with no caFile beside it, no extra authority is trusted
    std::optional<QString> caFile; // alone, it goes with the configured address
    bool empty() const { return !url && !caFile; }
};

// The service the internet test measures, checked: the configured one, or the one a command
// gives. Every place that measures or names the service asks here. Without settings there is
// no service (and no reason worded).
InternetServiceCheck resolveInternetService(const SettingsService *settings, const InternetServiceOverride &given = {});
// The host the notice names: the resolved service's host; when the setting does not hold, the
// host its address names (the address as given when it names none); without settings, the
// public service's.
QString internetNoticeHost(const SettingsService *settings);

} // namespace norvalin
