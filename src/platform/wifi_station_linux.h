#pragma once
// Wi-Fi link details from the kernel's nl80211 interface: the channel frequency, the
// interface's mode and the current bitrates to the access point with their modulation
// family (HT, VHT, HE, EHT), which tells the 802.11 standard in use.
#include "core/link_info.h"

#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

struct nl_msg;
struct nlattr;

namespace norvalin {

struct WifiRate {
    enum class Family { legacy, ht, vht, he, eht };
    Family family = Family::legacy;
    std::optional<int> mbps;
};

struct WifiStation {
    std::optional<WifiRate> tx;
    std::optional<WifiRate> rx;
};

struct WifiLinkState {
    std::optional<int> frequencyMhz;
    bool stationMode = true;             // false for an access point, monitor, mesh...
    std::optional<WifiStation> station;  // absent when not associated
};

// "802.11n" for HT, "802.11ac" for VHT, "802.11ax" for HE, "802.11be" for EHT; nothing
// for legacy rates, which do not tell the standard.
std::optional<QString> wifiStandardFor(WifiRate::Family family);

// Readers of nl80211 messages; they validate attribute sizes and give nothing for a
// message that lacks what they look for.
std::optional<WifiRate> parseRateInfo(nlattr *rateInfo);
std::optional<WifiStation> parseStationMessage(nl_msg *msg);
void parseInterfaceMessage(nl_msg *msg, WifiLinkState &state);

// The Wi-Fi link as LinkInfo: the standard from the richer of the two rates, the band,
// and the transmit rate as the link rate (the receive rate when there is no transmit rate).
LinkInfo wifiLinkInfo(const WifiLinkState &state);

// Asks nl80211 about one interface. Throws when the kernel does not answer in time or
// refuses.
QCoro::Task<WifiLinkState> queryWifiLink(int ifindex, std::chrono::milliseconds limit);

} // namespace norvalin
