#include "core/errors.h"
#include "platform/netlink_exchange.h"
#include "platform/wifi_station_linux.h"
#include "support/async.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <linux/nl80211.h>
#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <netlink/netlink.h>

using namespace norvalin;
using namespace std::chrono_literals;
using norvalin::test::runTask;
using Family = WifiRate::Family;

namespace {

struct RateSpec {
    std::optional<uint32_t> bitrate32; // 100 kbit/s
    std::optional<uint16_t> bitrate16;
    std::optional<int> familyAttr;     // NL80211_RATE_INFO_*_MCS
    bool truncated = false;            // a 32-bit rate of only two bytes
};

void putRate(nl_msg *msg, int attr, const RateSpec &r)
{
    nlattr *rate = nla_nest_start(msg, attr);
    if (r.truncated) {
        const uint16_t half = 1;
        nla_put(msg, NL80211_RATE_INFO_BITRATE32, sizeof half, &half);
    }
    if (r.bitrate32) nla_put_u32(msg, NL80211_RATE_INFO_BITRATE32, *r.bitrate32);
    if (r.bitrate16) nla_put_u16(msg, NL80211_RATE_INFO_BITRATE, *r.bitrate16);
    if (r.familyAttr) nla_put_u8(msg, *r.familyAttr, 7);
    nla_nest_end(msg, rate);
}

// A station message as the kernel sends it in reply to NL80211_CMD_GET_STATION.
NetlinkMessage stationMessage(std::optional<RateSpec> tx, std::optional<RateSpec> rx)
{
    NetlinkMessage msg(nlmsg_alloc());
    genlmsg_put(msg.get(), 0, 0, 0x1c, 0, 0, NL80211_CMD_NEW_STATION, 0);
    nla_put_u32(msg.get(), NL80211_ATTR_IFINDEX, 3);
    nlattr *info = nla_nest_start(msg.get(), NL80211_ATTR_STA_INFO);
    nla_put_u8(msg.get(), NL80211_STA_INFO_SIGNAL, static_cast<uint8_t>(-52));
    if (tx) putRate(msg.get(), NL80211_STA_INFO_TX_BITRATE, *tx);
    if (rx) putRate(msg.get(), NL80211_STA_INFO_RX_BITRATE, *rx);
    nla_nest_end(msg.get(), info);
    return msg;
}

} // namespace

TEST(WifiStation, StationMessagesGiveRateAndStandard)
{
    struct Case {
        const char *what;
        std::optional<RateSpec> tx, rx;
        std::optional<int> txMbps;
        std::optional<QString> standard;
    };
    const Case cases[] = {
        {"HE", RateSpec{12010, {}, NL80211_RATE_INFO_HE_MCS}, std::nullopt, 1201, QStringLiteral("802.11ax")},
        {"EHT", RateSpec{28820, {}, NL80211_RATE_INFO_EHT_MCS}, std::nullopt, 2882, QStringLiteral("802.11be")},
        {"VHT", RateSpec{8667, {}, NL80211_RATE_INFO_VHT_MCS}, std::nullopt, 867, QStringLiteral("802.11ac")},
        {"HT, 16-bit rate only", RateSpec{{}, 1500, NL80211_RATE_INFO_MCS}, std::nullopt, 150, QStringLiteral("802.11n")},
        {"legacy tells no standard", RateSpec{540, {}, {}}, std::nullopt, 54, std::nullopt},
        {"richer receive rate decides the standard", RateSpec{60, {}, {}}, RateSpec{8667, {}, NL80211_RATE_INFO_VHT_MCS},
         6, QStringLiteral("802.11ac")},
        {"truncated attribute rejected", RateSpec{{}, {}, NL80211_RATE_INFO_HE_MCS, true}, std::nullopt, std::nullopt,
         std::nullopt},
        {"no rates", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        NetlinkMessage msg = stationMessage(c.tx, c.rx);
        const auto station = parseStationMessage(msg.get());
        ASSERT_TRUE(station.has_value()) << c.what;
        EXPECT_EQ(station->tx && station->tx->mbps ? station->tx->mbps : std::nullopt, c.txMbps) << c.what;

        WifiLinkState state;
        state.frequencyMhz = 5180;
        state.station = station;
        const LinkInfo link = wifiLinkInfo(state);
        EXPECT_EQ(link.kind, LinkKind::wifi);
        EXPECT_EQ(link.wifiStandard, c.standard) << c.what;
        EXPECT_EQ(link.wifiBandMhz, 5180);
    }
}

TEST(WifiStation, ReceiveRateStandsInForAMissingTransmitRate)
{
    WifiLinkState state;
    state.station = WifiStation{std::nullopt, WifiRate{Family::he, 600}};
    EXPECT_EQ(wifiLinkInfo(state).linkRateMbps, 600);

    state.station.reset();
    EXPECT_EQ(wifiLinkInfo(state).note, QStringLiteral("Not associated with an access point"));
    state.stationMode = false;
    EXPECT_FALSE(wifiLinkInfo(state).linkRateMbps.has_value());
    EXPECT_TRUE(wifiLinkInfo(state).note.has_value());
}

TEST(WifiStation, InterfaceMessageGivesFrequencyAndMode)
{
    NetlinkMessage msg(nlmsg_alloc());
    genlmsg_put(msg.get(), 0, 0, 0x1c, 0, 0, NL80211_CMD_NEW_INTERFACE, 0);
    nla_put_u32(msg.get(), NL80211_ATTR_IFTYPE, NL80211_IFTYPE_AP);
    nla_put_u32(msg.get(), NL80211_ATTR_WIPHY_FREQ, 2437);
    WifiLinkState state;
    parseInterfaceMessage(msg.get(), state);
    EXPECT_EQ(state.frequencyMhz, 2437);
    EXPECT_FALSE(state.stationMode);

    // A message without a generic netlink header is ignored, not read past its end.
    NetlinkMessage bare(nlmsg_alloc());
    nlmsg_put(bare.get(), 0, 0, 0x1c, 0, 0);
    WifiLinkState untouched;
    parseInterfaceMessage(bare.get(), untouched);
    EXPECT_FALSE(untouched.frequencyMhz.has_value());
    EXPECT_FALSE(parseStationMessage(bare.get()).has_value());
}

TEST(WifiStation, KernelExchangesRunOnTheEventLoop)
{
    // The generic netlink controller is in every kernel: a dump of its families, then a
    // plain request on the same socket, each ends where the kernel ends it.
    NetlinkSocket sock = openGenericNetlinkSocket();
    int families = 0;
    NetlinkMessage dump(nlmsg_alloc());
    genlmsg_put(dump.get(), NL_AUTO_PORT, NL_AUTO_SEQ, GENL_ID_CTRL, 0, NLM_F_DUMP, CTRL_CMD_GETFAMILY, 1);
    runTask(netlinkExchange(sock.get(), dump.get(), [&](nl_msg *) { ++families; },
                            std::chrono::steady_clock::now() + 2s));
    EXPECT_GT(families, 0);

    int replies = 0;
    NetlinkMessage one(nlmsg_alloc());
    genlmsg_put(one.get(), NL_AUTO_PORT, NL_AUTO_SEQ, GENL_ID_CTRL, 0, NLM_F_ACK, CTRL_CMD_GETFAMILY, 1);
    nla_put_string(one.get(), CTRL_ATTR_FAMILY_NAME, "nlctrl");
    runTask(netlinkExchange(sock.get(), one.get(), [&](nl_msg *) { ++replies; }, std::chrono::steady_clock::now() + 2s));
    EXPECT_EQ(replies, 1);

    NetlinkMessage missing(nlmsg_alloc());
    genlmsg_put(missing.get(), NL_AUTO_PORT, NL_AUTO_SEQ, GENL_ID_CTRL, 0, NLM_F_ACK, CTRL_CMD_GETFAMILY, 1);
    nla_put_string(missing.get(), CTRL_ATTR_FAMILY_NAME, "no-such-family");
    EXPECT_THROW(runTask(netlinkExchange(sock.get(), missing.get(), {}, std::chrono::steady_clock::now() + 2s)), Error);
}

TEST(WifiStation, NonWirelessInterfaceFailsPromptly)
{
    // Loopback (index 1) is no Wi-Fi interface: whether or not this kernel has nl80211,
    // the query ends with an error well within its limit.
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(queryWifiLink(1, 3s));
        ADD_FAILURE() << "loopback answered as a Wi-Fi interface";
    } catch (const Error &e) {
        EXPECT_NE(e.kind(), Error::Kind::Timeout) << e.toString().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 2000);
}
