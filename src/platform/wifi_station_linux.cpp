#include "platform/wifi_station_linux.h"

#include "core/errors.h"
#include "platform/netlink_exchange.h"

#include <linux/nl80211.h>
#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <netlink/netlink.h>

#include <array>

namespace norvalin {

namespace {

template <size_t N>
using Policy = std::array<nla_policy, N>;

const Policy<NL80211_RATE_INFO_MAX + 1> &ratePolicy()
{
    static const auto policy = [] {
        Policy<NL80211_RATE_INFO_MAX + 1> p{};
        p[NL80211_RATE_INFO_BITRATE].type = NLA_U16;
        p[NL80211_RATE_INFO_BITRATE32].type = NLA_U32;
        p[NL80211_RATE_INFO_MCS].type = NLA_U8;
        p[NL80211_RATE_INFO_VHT_MCS].type = NLA_U8;
        p[NL80211_RATE_INFO_HE_MCS].type = NLA_U8;
        p[NL80211_RATE_INFO_EHT_MCS].type = NLA_U8;
        return p;
    }();
    return policy;
}

const Policy<NL80211_STA_INFO_MAX + 1> &stationPolicy()
{
    static const auto policy = [] {
        Policy<NL80211_STA_INFO_MAX + 1> p{};
        p[NL80211_STA_INFO_TX_BITRATE].type = NLA_NESTED;
        p[NL80211_STA_INFO_RX_BITRATE].type = NLA_NESTED;
        return p;
    }();
    return policy;
}

const Policy<NL80211_ATTR_MAX + 1> &attributePolicy()
{
    static const auto policy = [] {
        Policy<NL80211_ATTR_MAX + 1> p{};
        p[NL80211_ATTR_IFINDEX].type = NLA_U32;
        p[NL80211_ATTR_IFTYPE].type = NLA_U32;
        p[NL80211_ATTR_WIPHY_FREQ].type = NLA_U32;
        p[NL80211_ATTR_STA_INFO].type = NLA_NESTED;
        return p;
    }();
    return policy;
}

const Policy<CTRL_ATTR_MAX + 1> &controlPolicy()
{
    static const auto policy = [] {
        Policy<CTRL_ATTR_MAX + 1> p{};
        p[CTRL_ATTR_FAMILY_ID].type = NLA_U16;
        return p;
    }();
    return policy;
}

template <size_t N>
bool parseGenl(nl_msg *msg, std::array<nlattr *, N> &tb, const Policy<N> &policy)
{
    return genlmsg_parse(nlmsg_hdr(msg), 0, tb.data(), static_cast<int>(N - 1),
                         const_cast<nla_policy *>(policy.data())) == 0;
}

NetlinkMessage newGenlMessage(int family, int flags, uint8_t command)
{
    NetlinkMessage msg(nlmsg_alloc());
    if (!msg || !genlmsg_put(msg.get(), NL_AUTO_PORT, NL_AUTO_SEQ, family, 0, flags, command, 0)) {
        throw Error::generic(QStringLiteral("netlink: out of memory"));
    }
    return msg;
}

QCoro::Task<int> resolveNl80211(nl_sock *sock, std::chrono::steady_clock::time_point deadline)
{
    NetlinkMessage msg = newGenlMessage(GENL_ID_CTRL, NLM_F_ACK, CTRL_CMD_GETFAMILY);
    nla_put_string(msg.get(), CTRL_ATTR_FAMILY_NAME, "nl80211");
    int family = -1;
    co_await netlinkExchange(sock, msg.get(), [&](nl_msg *reply) {
        std::array<nlattr *, CTRL_ATTR_MAX + 1> tb{};
        if (parseGenl(reply, tb, controlPolicy()) && tb[CTRL_ATTR_FAMILY_ID]) {
            family = nla_get_u16(tb[CTRL_ATTR_FAMILY_ID]);
        }
    }, deadline);
    if (family < 0) throw Error::generic(QStringLiteral("nl80211 is not available"));
    co_return family;
}

} // namespace

std::optional<QString> wifiStandardFor(WifiRate::Family family)
{
    switch (family) {
    case WifiRate::Family::ht:
        return QStringLiteral("802.11n");
    case WifiRate::Family::vht:
        return QStringLiteral("802.11ac");
    case WifiRate::Family::he:
        return QStringLiteral("802.11ax");
    case WifiRate::Family::eht:
        return QStringLiteral("802.11be");
    case WifiRate::Family::legacy:
        break;
    }
    return std::nullopt;
}

std::optional<WifiRate> parseRateInfo(nlattr *rateInfo)
{
    if (!rateInfo) return std::nullopt;
    std::array<nlattr *, NL80211_RATE_INFO_MAX + 1> tb{};
    if (nla_parse_nested(tb.data(), NL80211_RATE_INFO_MAX, rateInfo, const_cast<nla_policy *>(ratePolicy().data())) != 0) {
        return std::nullopt;
    }
    WifiRate rate;
    // Units of 100 kbit/s; the 32-bit form is the one that does not overflow.
    if (tb[NL80211_RATE_INFO_BITRATE32]) {
        rate.mbps = static_cast<int>((static_cast<uint64_t>(nla_get_u32(tb[NL80211_RATE_INFO_BITRATE32])) + 5) / 10);
    } else if (tb[NL80211_RATE_INFO_BITRATE]) {
        rate.mbps = (nla_get_u16(tb[NL80211_RATE_INFO_BITRATE]) + 5) / 10;
    }
    if (rate.mbps && *rate.mbps <= 0) rate.mbps.reset();
    if (tb[NL80211_RATE_INFO_EHT_MCS]) rate.family = WifiRate::Family::eht;
    else if (tb[NL80211_RATE_INFO_HE_MCS]) rate.family = WifiRate::Family::he;
    else if (tb[NL80211_RATE_INFO_VHT_MCS]) rate.family = WifiRate::Family::vht;
    else if (tb[NL80211_RATE_INFO_MCS]) rate.family = WifiRate::Family::ht;
    return rate;
}

std::optional<WifiStation> parseStationMessage(nl_msg *msg)
{
    std::array<nlattr *, NL80211_ATTR_MAX + 1> tb{};
    if (!parseGenl(msg, tb, attributePolicy()) || !tb[NL80211_ATTR_STA_INFO]) return std::nullopt;
    std::array<nlattr *, NL80211_STA_INFO_MAX + 1> info{};
    if (nla_parse_nested(info.data(), NL80211_STA_INFO_MAX, tb[NL80211_ATTR_STA_INFO],
                         const_cast<nla_policy *>(stationPolicy().data())) != 0) {
        return std::nullopt;
    }
    WifiStation station;
    station.tx = parseRateInfo(info[NL80211_STA_INFO_TX_BITRATE]);
    station.rx = parseRateInfo(info[NL80211_STA_INFO_RX_BITRATE]);
    return station;
}

void parseInterfaceMessage(nl_msg *msg, WifiLinkState &state)
{
    std::array<nlattr *, NL80211_ATTR_MAX + 1> tb{};
    if (!parseGenl(msg, tb, attributePolicy())) return;
    if (tb[NL80211_ATTR_WIPHY_FREQ]) {
        const uint32_t mhz = nla_get_u32(tb[NL80211_ATTR_WIPHY_FREQ]);
        if (mhz > 0 && mhz < 1'000'000) state.frequencyMhz = static_cast<int>(mhz);
    }
    if (tb[NL80211_ATTR_IFTYPE]) {
        const uint32_t type = nla_get_u32(tb[NL80211_ATTR_IFTYPE]);
        state.stationMode = type == NL80211_IFTYPE_STATION || type == NL80211_IFTYPE_P2P_CLIENT;
    }
}

LinkInfo wifiLinkInfo(const WifiLinkState &state)
{
    LinkInfo link;
    link.kind = LinkKind::wifi;
    link.wifiBandMhz = state.frequencyMhz;
    if (!state.stationMode) {
        link.note = QStringLiteral("This device is the access point of its Wi-Fi network");
        return link;
    }
    if (!state.station) {
        link.note = QStringLiteral("Not associated with an access point");
        return link;
    }
    const WifiStation &s = *state.station;
    WifiRate::Family family = WifiRate::Family::legacy;
    for (const auto &rate : {s.tx, s.rx}) {
        if (rate && rate->family > family) family = rate->family;
    }
    link.wifiStandard = wifiStandardFor(family);
    if (s.tx && s.tx->mbps) link.linkRateMbps = s.tx->mbps;
    else if (s.rx && s.rx->mbps) link.linkRateMbps = s.rx->mbps;
    return link;
}

QCoro::Task<WifiLinkState> queryWifiLink(int ifindex, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    NetlinkSocket sock = openGenericNetlinkSocket();
    const int family = co_await resolveNl80211(sock.get(), deadline);

    WifiLinkState state;
    NetlinkMessage iface = newGenlMessage(family, NLM_F_ACK, NL80211_CMD_GET_INTERFACE);
    nla_put_u32(iface.get(), NL80211_ATTR_IFINDEX, static_cast<uint32_t>(ifindex));
    co_await netlinkExchange(sock.get(), iface.get(), [&](nl_msg *reply) { parseInterfaceMessage(reply, state); },
                             deadline);
    if (!state.stationMode) co_return state;

    // A station interface has one peer, its access point.
    NetlinkMessage station = newGenlMessage(family, NLM_F_DUMP, NL80211_CMD_GET_STATION);
    nla_put_u32(station.get(), NL80211_ATTR_IFINDEX, static_cast<uint32_t>(ifindex));
    co_await netlinkExchange(sock.get(), station.get(), [&](nl_msg *reply) {
        if (!state.station) state.station = parseStationMessage(reply);
    }, deadline);
    co_return state;
}

} // namespace norvalin
