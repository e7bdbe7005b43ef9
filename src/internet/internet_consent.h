#pragma once
// The agreement to the internet test. The test is the one feature that sends data outside
// the local network, so it runs only once the user has read the notice and agreed; the
// runner of the test can only be made with the token that exists while the agreement is
// on record.
#include <QString>
#include <QStringList>
#include <QtGlobal>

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

// Why an internet test did not run without the agreement. kNoConsentText is the fixed English
// that errors and JSON carry; internetNoConsentMessage() says it in the user's language.
inline constexpr char kNoConsentSource[] = QT_TRANSLATE_NOOP(
    "InternetNotice", "This test was not run, and no data was sent. The internet test contacts Cloudflare, so "
                      "Norvalin needs your agreement first — open Internet Speed from the home screen to read the "
                      "notice and decide.");
inline const QString kNoConsentText = QString::fromUtf8(kNoConsentSource);
QString internetNoConsentMessage();

} // namespace norvalin
