// The internet engine and the trace over TLS against the private speed service: the extra
// CA that a private service needs, a certificate that does not verify, and replies that
// misbehave, each bounded in time and with a clear error.
#include "core/friendly_errors.h"
#include "core/settings_service.h"
#include "internet/cloudflare_trace.h"
#include "internet/internet_consent.h"
#include "internet/internet_runner.h"
#include "platform/http_client.h"
#include "support/async.h"
#include "support/fake_speed_service.h"
#include "support/memory_preferences.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace norvalin;
using namespace norvalin::test;
using namespace std::chrono_literals;
using Path = FakeSpeedService::Path;

namespace {

const InternetTestConsent &token()
{
    static SettingsService settings(std::make_unique<MemoryPreferences>());
    if (!settings.internetTestDisclosureAccepted()) {
        runTask(settings.acceptInternetTestDisclosure());
    }
    return *InternetTestConsent::granted(settings);
}

InternetRunnerSettings shortRun(const FakeSpeedService &service, QString ca)
{
    InternetRunnerSettings s;
    s.service.baseUrl = service.baseUrl();
    s.service.extraCaFile = std::move(ca);
    s.streams = 2;
    // Long enough that new TLS connections, served by this same busy process on a loaded
    // machine, move bytes inside the measured window.
    s.downloadWindow = s.uploadWindow = 900ms;
    s.grace = 500ms;
    s.pingCount = 4;
    s.sampleInterval = 30ms;
    s.stallTimeout = 1500ms;
    return s;
}

QCoro::Task<InternetTestProgress> lastRecord(InternetSpeedTestRunner *runner)
{
    InternetTestProgress last;
    auto sequence = runner->run();
    for (auto it = co_await sequence.begin(); it != sequence.end(); co_await ++it) {
        last = *it;
    }
    co_return last;
}

TEST(InternetOverTls, TheServiceIsTrustedOnlyThroughItsCa)
{
    FakeSpeedService service;
    ASSERT_TRUE(service.ok()) << service.errorText().toStdString();
    {
        InternetSpeedTestRunner runner(token(), shortRun(service, testTlsFiles().ca));
        const InternetTestProgress done = runTask(lastRecord(&runner));
        ASSERT_TRUE(waitUntil([&] { return !runner.hasActiveWork(); }));
        ASSERT_EQ(done.phase, InternetPhase::done) << done.error.value_or(QString()).toStdString();
        EXPECT_GT(done.result->downloadMbps, 0);
        EXPECT_GT(done.result->uploadMbps, 0);
        ASSERT_TRUE(done.result->uploadAccountingRatio);
        EXPECT_NEAR(*done.result->uploadAccountingRatio, 1.0, 0.25); // all handed over, nearly all received
        EXPECT_TRUE(done.result->cfL4Download && done.result->cfL4Download->rtt);
    }
    // Trusting only another authority (or only the system's): the first probe fails, and
    // the user is told it is the certificate.
    for (const QString &ca : {testTlsFiles().otherCa, QString()}) {
        const int requestsBefore = int(service.requestLog().size());
        InternetSpeedTestRunner runner(token(), shortRun(service, ca));
        const InternetTestProgress failed = runTask(lastRecord(&runner));
        ASSERT_EQ(failed.phase, InternetPhase::error);
        EXPECT_EQ(failed.failedPhase, InternetPhase::ping);
        EXPECT_TRUE(failed.error->startsWith(QStringLiteral("HandshakeException: "))) << failed.error->toStdString();
        EXPECT_EQ(int(service.requestLog().size()), requestsBefore); // no request got through
    }
}

TEST(InternetOverTls, MisbehavingRepliesEndInBoundedTime)
{
    const struct {
        const char *name;
        std::function<void(FakeSpeedService &)> arrange;
        std::optional<InternetPhase> failedPhase; // none: the run still finishes
        const char *errorPart;
    } cases[] = {
        {"downloads stop mid-body", [](FakeSpeedService &s) { s.setStall(Path::Down, FakeSpeedService::Stall::MidBody); },
         InternetPhase::ping, "TimeoutException"},
        {"downloads one byte short", [](FakeSpeedService &s) { s.setDownloadByteDelta(-1); },
         InternetPhase::ping, ""},
        {"downloads longer than asked", [](FakeSpeedService &s) { s.setDownloadByteDelta(4096); },
         std::nullopt, ""},
        {"uploads never answered", [](FakeSpeedService &s) { s.setStall(Path::Up, FakeSpeedService::Stall::NoReply); },
         std::nullopt, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSpeedService service;
        c.arrange(service);
        InternetSpeedTestRunner runner(token(), shortRun(service, testTlsFiles().ca));
        QElapsedTimer clock;
        clock.start();
        const InternetTestProgress last = runTask(lastRecord(&runner));
        ASSERT_TRUE(waitUntil([&] { return !runner.hasActiveWork(); }));
        EXPECT_LT(clock.elapsed(), 8000);
        if (c.failedPhase) {
            ASSERT_EQ(last.phase, InternetPhase::error);
            EXPECT_EQ(last.failedPhase, c.failedPhase);
            EXPECT_TRUE(last.error->contains(QString::fromLatin1(c.errorPart))) << last.error->toStdString();
        } else {
            // The bodies ran to the deadline; waiting for replies after it is no stall.
            EXPECT_EQ(last.phase, InternetPhase::done) << last.error.value_or(QString()).toStdString();
        }
    }
}

TEST(InternetOverTls, TheTraceIsBoundedInSizeAndTime)
{
    FakeSpeedService service;
    HttpClient client(HttpClientOptions{testTlsFiles().ca});
    const auto trace = runTask(fetchCloudflareTrace(&client, service.baseUrl()));
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->colo, QStringLiteral("TST"));
    EXPECT_EQ(trace->ip, QStringLiteral("127.0.0.1"));

    service.setTraceBytes(8 * 1024 * 1024);
    EXPECT_FALSE(runTask(fetchCloudflareTrace(&client, service.baseUrl())));
    service.setTraceBytes(0);
    service.setEndless(Path::Trace, true);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runTask(fetchCloudflareTrace(&client, service.baseUrl())));
    EXPECT_LT(clock.elapsed(), 5000 + 1500);
    client.close();
}

} // namespace
