// The texts that JSON carries as well as the screens: fixed English and C numbers for JSON,
// the user's language and number format for people, from one source.
#include "internet/bottleneck.h"
#include "internet/internet_service.h"
#include "internet/marking_translator.h"

#include <gtest/gtest.h>

using namespace norvalin;

TEST(Wording, JsonKeepsTheFixedEnglishWhilePeopleGetTheirLanguage)
{
    test::MarkingTranslator german;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    BottleneckAssessment a;
    a.verdict = BottleneckCase::lanLimited;
    a.internetMbps = 912.45;
    a.lanMbps = 94.26;
    a.lanMeasuredAt = now.addSecs(-3 * 3600);
    a.lanNetworkType = QStringLiteral("wifi");

    struct Case {
        QString json;
        QString person;
        const char *english;
    };
    const std::vector<Case> cases = {
        {a.sentence(Reader::json), a.sentence(),
         "Your internet connection is faster than your Wi-Fi is carrying — the limit is inside your own network."},
        {a.causeNote(Reader::json).value_or(QString()), a.causeNote().value_or(QString()),
         "This shows where the limit is, not why. Distance from the access point, interference, old cabling and a "
         "slow switch port all look the same from here."},
        {bottleneckEvidence(a, now, Reader::json), bottleneckEvidence(a, now),
         "Compared with your best recent LAN test on this network (3h ago): 94.3 Mbps across the LAN against 912.5 Mbps "
         "from the internet."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.json, QString::fromUtf8(c.english));
        EXPECT_TRUE(c.person.startsWith(QStringLiteral("[de] "))) << c.person.toStdString();
    }
    EXPECT_TRUE(bottleneckEvidence(a, now).contains(QStringLiteral("94,3 Mbps across the LAN against 912,5 Mbps")));

    // A refused service address: the failure's text stays English, the message is translated.
    const InternetServiceCheck check = checkInternetService(QStringLiteral("http://speed.example.test"), QString());
    EXPECT_EQ(check.error, QStringLiteral("The internet test service \"http://speed.example.test\" is not an https:// address."));
    EXPECT_EQ(check.message, QStringLiteral("[de] ") + check.error);
}
