// The one resolver of the internet test's service and the host its notice names, over the
// settings and a command's --service and --ca-file.
#include "core/settings_service.h"
#include "internet/internet_service.h"
#include "support/async.h"
#include "support/memory_preferences.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

namespace norvalin::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

TEST(InternetService, ResolvedFromTheSettingsOrWhatACommandGives)
{
    QTemporaryDir dir;
    const QString ca = emptyFileIn(dir, s("ca.pem"));
    ASSERT_FALSE(ca.isEmpty());
    SettingsService settings{std::make_unique<MemoryPreferences>()};
    runTask(settings.setInternetService(s("https://speed.example.test:8443"), ca));

    const struct {
        const char *what;
        InternetServiceOverride given;
        const char *baseUrl;
        bool withCa;
    } cases[] = {
        {"the setting", {}, "https://speed.example.test:8443", true},
        {"--service alone trusts no extra authority", {s("https://other.example.test"), std::nullopt},
         "https://other.example.test", false},
        {"--ca-file alone goes with the configured address", {std::nullopt, ca}, "https://speed.example.test:8443", true},
        {"both", {s("https://other.example.test/"), ca}, "https://other.example.test", true},
    };
    for (const auto &c : cases) {
        const InternetServiceCheck check = resolveInternetService(&settings, c.given);
        ASSERT_TRUE(check.service) << c.what << ": " << check.error.toStdString();
        EXPECT_EQ(check.service->baseUrl, s(c.baseUrl)) << c.what;
        EXPECT_EQ(check.service->extraCaFile, c.withCa ? ca : QString()) << c.what;
    }
    EXPECT_FALSE(resolveInternetService(&settings, {s("http://other.example.test"), std::nullopt}).service);
    EXPECT_FALSE(resolveInternetService(nullptr).service) << "without settings there is nothing to measure against";
    EXPECT_EQ(defaultInternetService().host(), s("speed.cloudflare.com"));
}

// The screens, the dialog and `norvalin settings internet-test show` named different hosts
// for a setting that does not hold (the public one, the address's host, the whole address);
// the notice now names the configured host wherever there is one.
TEST(InternetService, TheNoticeNamesTheConfiguredHost)
{
    const struct {
        const char *url;
        const char *caFile;
        const char *host;
    } cases[] = {
        {"", "", "speed.cloudflare.com"},
        {"https://speed.example.test:8443", "", "speed.example.test"},
        {"https://speed.example.test", "/nonexistent.pem", "speed.example.test"}, // its authority went
        {"http://speed.example.test", "", "speed.example.test"},                  // not https
        {"speed", "", "speed"},                                                   // names no host
    };
    for (const auto &c : cases) {
        SettingsService settings{std::make_unique<MemoryPreferences>()};
        runTask(settings.setInternetService(s(c.url), s(c.caFile)));
        EXPECT_EQ(internetNoticeHost(&settings), s(c.host)) << c.url;
    }
    EXPECT_EQ(internetNoticeHost(nullptr), s("speed.cloudflare.com"));
}

} // namespace
} // namespace norvalin::test
