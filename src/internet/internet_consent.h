#pragma once
// The agreement to the internet test. The test is the one feature that sends data outside
// the local network, so it runs only once the user has read the notice and agreed; the
// runner of the test can only be made with the token that exists while the agreement is
// on record.
#include <QString>
#include <QStringList>

namespace norvalin {

class SettingsService;

class InternetTestConsent {
public:
    // The one token while the agreement is on record, otherwise nullptr.
    static const InternetTestConsent *granted(const SettingsService &settings);

    InternetTestConsent(const InternetTestConsent &) = delete;
    InternetTestConsent &operator=(const InternetTestConsent &) = delete;

private:
    InternetTestConsent() = default;
};

// The notice: its title and its three paragraphs, naming the host of the service.
QString internetNoticeTitle();
QStringList internetNoticeParagraphs(const QString &serviceHost);

} // namespace norvalin
