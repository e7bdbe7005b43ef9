// The client screens' decisions: the server list, the typed address, the live test's
// phase and figure, and the result's verdict and tiles.
#include "client/discovery_screen.h"
#include "client/live_test_screen.h"
#include "client/result_copy.h"
#include "measure/speed_phase.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace norvalin;

namespace {

DiscoveredServer server(const char *name, const char *host, int port, const char *model = "")
{
    return DiscoveredServer{QString::fromUtf8(name), QString::fromUtf8(model), QString::fromUtf8(host), port};
}

} // namespace

TEST(DiscoveryScreen, KnownServersMergeWithoutRepeatsAndSortByCharacterCode)
{
    const QList<DiscoveredServer> found{server("desk", "10.0.0.5", 52520), server("Attic", "10.0.0.7", 52520)};
    const QList<DiscoveredServer> manual{server("Desk again", "10.0.0.5", 52520), server("Zed", "10.0.0.5", 52521),
                                         server("Bench", "10.0.0.9", 52520)};
    QStringList names;
    for (const DiscoveredServer &s : knownServers(found, manual)) names << s.name;
    // Upper case sorts before lower case; the manual repeat of desk is dropped.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Attic"), QStringLiteral("Bench"), QStringLiteral("Zed"),
                                  QStringLiteral("desk")}));
}

TEST(DiscoveryScreen, CardTitleAndSubtitle)
{
    EXPECT_EQ(serverCardTitle(server("", "10.0.0.5", 52520)), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(serverCardTitle(server("Desk", "10.0.0.5", 52520)), QStringLiteral("Desk"));
    EXPECT_EQ(serverCardSubtitle(server("Desk", "10.0.0.5", 52520)), QStringLiteral("10.0.0.5:52520"));
    EXPECT_EQ(serverCardSubtitle(server("Desk", "10.0.0.5", 52521, "linux")), QStringLiteral("linux • 10.0.0.5:52521"));
}

TEST(DiscoveryScreen, ManualAddressChecks)
{
    struct Case {
        const char *host, *port;
        const char *error; // null: accepted
        int expectedPort;
    } cases[] = {
        {" 192.168.1.20 ", " 8080 ", nullptr, 8080},
        {"desk.local", "52520", nullptr, 52520},
        {"h", "1", nullptr, 1},
        {"h", "65535", nullptr, 65535},
        {"h", "0", "Enter a valid port number", 0},
        {"h", "65536", "Enter a valid port number", 0},
        {"h", "80a", "Enter a valid port number", 0},
        {"h", "", "Enter a valid port number", 0},
        {"h", "-1", "Enter a valid port number", 0},
        {"h", "0000080", nullptr, 80},
        {"h", "99999999999999999999", "Enter a valid port number", 0},
        {"   ", "52520", "Enter a host or IP address", 0},
        {"", "80a", "Enter a host or IP address", 0}, // the host is checked first
        // The one rule for a typed host: what the monitor and the ping tool refuse, the dialog
        // refuses too, where it used to take any text and fail at the connection.
        {"http://desk.local/", "52520", "Enter just a host, with no scheme or path — \"router.lan\", not \"https://router.lan/status\".", 0},
        {"desk local", "52520", "That does not look like a host name or IP address.", 0},
        {"[fe80::1%eth0]", "52520", nullptr, 52520},
    };
    for (const Case &c : cases) {
        const ManualAddressCheck check = checkManualAddress(QString::fromUtf8(c.host), QString::fromUtf8(c.port));
        if (c.error) {
            EXPECT_FALSE(check.address) << c.host << "|" << c.port;
            EXPECT_EQ(check.error, QString::fromUtf8(c.error)) << c.host << "|" << c.port;
        } else {
            ASSERT_TRUE(check.address) << c.host << "|" << c.port;
            EXPECT_EQ(check.address->host, QString::fromUtf8(c.host).trimmed());
            EXPECT_EQ(check.address->port, c.expectedPort);
        }
    }
    EXPECT_EQ(manualAddressFailure({QStringLiteral("10.0.0.5"), 8080}),
              QStringLiteral("Could not reach a Norvalin server at 10.0.0.5:8080"));
}

TEST(LiveTestScreen, PhaseAndFigureFollowTheReportedPhase)
{
    struct Case {
        TestPhase phase;
        const char *label;
        double figure;
    } cases[] = {
        {TestPhase::ping, "Ping", 10},     {TestPhase::download, "Download", 10}, {TestPhase::upload, "Upload", 20},
        {TestPhase::done, "Upload", 20},   {TestPhase::error, "", 10},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(livePhaseLabel(c.phase), QString::fromUtf8(c.label)) << speedPhaseName(c.phase).toStdString();
        EXPECT_EQ(liveFigure(c.phase, 10, 20), c.figure) << speedPhaseName(c.phase).toStdString();
    }
    EXPECT_EQ(barFraction(1.5), 1);
    EXPECT_EQ(barFraction(-1), 0);
    EXPECT_EQ(barFraction(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_FALSE(failedDuringText(std::nullopt));
    EXPECT_EQ(failedDuringText(QStringLiteral("upload")), QStringLiteral("Failed during: upload"));
    EXPECT_EQ(liveErrorText(std::nullopt), QStringLiteral("Something went wrong."));
}

TEST(ResultScreen, VerdictFromDownloadOnly)
{
    struct Case {
        double download;
        bool sameHost;
        const char *verdict;
    } cases[] = {
        {400, false, "Great for heavy multi-device use"},
        {399.9, false, "Fast file copies and 4K on several screens"},
        {100, false, "Fast file copies and 4K on several screens"},
        {25, false, "Solid 4K streaming between these devices"},
        {10, false, "Fine for HD streaming and browsing"},
        {9.99, false, "May struggle with video — check signal or move closer"},
        {5, false, "May struggle with video — check signal or move closer"}, // however fast the upload
        {2000, true, "Both ends of this test were this device"},
        {1, true, "Both ends of this test were this device"},
    };
    for (const Case &c : cases) EXPECT_EQ(resultVerdict(c.download, c.sameHost), QString::fromUtf8(c.verdict)) << c.download;
    EXPECT_EQ(statTileText(941.26, QStringLiteral("Mbps")), QStringLiteral("941.3 Mbps"));
    EXPECT_EQ(statTileText(0.04, QStringLiteral("ms")), QStringLiteral("0.0 ms"));
    EXPECT_EQ(resultPeerLine(QStringLiteral("Desk"), QStringLiteral("ethernet")), QStringLiteral("to Desk over ethernet"));
}
