#include "core/errors.h"
#include "core/link_probe.h"
#include "core/method_channel.h"
#include "support/async.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace norvalin;
using norvalin::test::runTask;
using nlohmann::ordered_json;

namespace {

// Puts a platform side in place of the link channel's for one test.
class ChannelOverride {
public:
    explicit ChannelOverride(MethodHandler handler)
        : m_previous(MethodChannel::setHandler(kLinkChannelName, std::move(handler)))
    {
    }
    ~ChannelOverride() { MethodChannel::setHandler(kLinkChannelName, std::move(m_previous)); }

private:
    MethodHandler m_previous;
};

MethodHandler replying(ordered_json reply)
{
    return [reply](QString method, MethodValue) -> QCoro::Task<MethodValue> {
        if (method != kLinkCurrentMethod) throw Error::state(QStringLiteral("unexpected method"));
        co_return reply;
    };
}

} // namespace

TEST(LinkProbe, RepliesAreReadLeniently)
{
    LinkInfo wifi;
    wifi.kind = LinkKind::wifi;
    wifi.wifiStandard = QStringLiteral("802.11ax");
    wifi.wifiBandMhz = 5180;
    wifi.linkRateMbps = 1201;
    struct Case {
        const char *what;
        ordered_json reply;
        LinkInfo expected;
    };
    const Case cases[] = {
        {"a map", ordered_json::parse(R"({"kind":"wifi","wifi_standard":"802.11ax","wifi_band_mhz":5180.7,"link_rate_mbps":"1201"})"), wifi},
        {"null", nullptr, LinkInfo::unknownLink()},
        {"not a map", ordered_json::array({"wifi"}), LinkInfo::unknownLink()},
        {"a text", "ethernet", LinkInfo::unknownLink()},
        {"unknown kind", ordered_json::parse(R"({"kind":"Ethernet"})"), LinkInfo::unknownLink()},
        {"empty map", ordered_json::object(), LinkInfo::unknownLink()},
    };
    for (const Case &c : cases) {
        ChannelOverride channel(replying(c.reply));
        EXPECT_EQ(runTask(MethodChannelLinkProbe::instance().current()), c.expected) << c.what;
    }
}

TEST(LinkProbe, FailuresGiveTheUnknownLink)
{
    {
        ChannelOverride channel([](QString, MethodValue) -> QCoro::Task<MethodValue> {
            throw Error::generic(QStringLiteral("native side failed"));
            co_return MethodValue();
        });
        EXPECT_EQ(runTask(MethodChannelLinkProbe::instance().current()), LinkInfo::unknownLink());
    }
    {
        ChannelOverride noHandler(MethodHandler{});
        EXPECT_THROW(runTask(MethodChannel(kLinkChannelName).invokeMethod(kLinkCurrentMethod)), Error);
        EXPECT_EQ(runTask(MethodChannelLinkProbe::instance().current()), LinkInfo::unknownLink());
    }
}

TEST(LinkProbe, AnswerThatArrivesLaterStillCompletesTheCall)
{
    ChannelOverride channel([](QString, MethodValue) -> QCoro::Task<MethodValue> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return ordered_json::parse(R"({"kind":"ethernet","link_rate_mbps":1000})");
    });
    const LinkInfo link = runTask(MethodChannelLinkProbe::instance().current());
    EXPECT_EQ(link.kind, LinkKind::ethernet);
    EXPECT_EQ(link.linkRateMbps, 1000);
}

TEST(LinkProbe, ThisPlatformAnswersTheChannel)
{
    // The platform's own side is installed: a reply of some kind, and the other methods refused.
    const MethodValue reply = runTask(MethodChannel(kLinkChannelName).invokeMethod(kLinkCurrentMethod));
    EXPECT_TRUE(reply.is_object());
    EXPECT_TRUE(reply.contains("kind"));
    EXPECT_THROW(runTask(MethodChannel(kLinkChannelName).invokeMethod(QStringLiteral("other"))), Error);
}
