#include "core/link_info.h"

#include <gtest/gtest.h>

using norvalin::LinkInfo;
using norvalin::LinkKind;
using nlohmann::json;

TEST(LinkInfo, UnknownLinkJsonAndSummary)
{
    EXPECT_EQ(LinkInfo::unknownLink().toJson().dump(), R"({"kind":"unknown"})");
    EXPECT_EQ(LinkInfo::unknownLink().summary(), QStringLiteral("Not recorded"));
    EXPECT_EQ(LinkInfo::fromJson(json::array()), LinkInfo::unknownLink());
}

TEST(LinkInfo, LenientReading)
{
    const LinkInfo link = LinkInfo::fromJson(json::parse(R"({
        "kind":"wifi","wifi_band_mhz":2437.9,"link_rate_mbps":"1000","carrier_name":"",
        "wifi_standard":null,"cellular_gen":5,"note":true})"));
    EXPECT_EQ(link.kind, LinkKind::wifi);
    EXPECT_EQ(link.wifiBandMhz, 2437);
    EXPECT_EQ(link.linkRateMbps, 1000);
    EXPECT_FALSE(link.carrierName.has_value());
    EXPECT_FALSE(link.wifiStandard.has_value());
    EXPECT_EQ(link.cellularGen, QStringLiteral("5"));
    EXPECT_EQ(link.note, QStringLiteral("true"));

    EXPECT_EQ(LinkInfo::fromJson(json::parse(R"({"kind":"WIFI"})")).kind, LinkKind::unknown);
    for (const char *bad : {R"("5180.5")", "true", R"("")", "[1]"}) {
        const auto j = json::parse(std::string(R"({"kind":"wifi","wifi_band_mhz":)") + bad + "}");
        EXPECT_FALSE(LinkInfo::fromJson(j).wifiBandMhz.has_value()) << bad;
    }
    EXPECT_EQ(LinkInfo::fromJson(json::parse(R"({"wifi_band_mhz":"5180"})")).wifiBandMhz, 5180);
}

TEST(LinkInfo, Summaries)
{
    struct Case {
        LinkInfo link;
        const char *summary;
    };
    auto wifi = [](std::optional<QString> std, std::optional<int> band, std::optional<int> rate) {
        LinkInfo l;
        l.kind = LinkKind::wifi;
        l.wifiStandard = std;
        l.wifiBandMhz = band;
        l.linkRateMbps = rate;
        return l;
    };
    LinkInfo ethernet;
    ethernet.kind = LinkKind::ethernet;
    ethernet.linkRateMbps = 1000;
    LinkInfo cellBlank;
    cellBlank.kind = LinkKind::cellular;
    cellBlank.carrierName = QStringLiteral("   ");
    LinkInfo cell;
    cell.kind = LinkKind::cellular;
    cell.cellularGen = QStringLiteral("5G");
    cell.carrierName = QStringLiteral(" Acme ");
    LinkInfo unknownWithRate;
    unknownWithRate.linkRateMbps = 100;
    const Case cases[] = {
        {wifi(QStringLiteral("802.11ax"), 5180, 1201), "Wi-Fi 6 \u00b7 5 GHz \u00b7 1201 Mbps"},
        {wifi(QStringLiteral("802.11AX"), 5180, 1201), "Wi-Fi \u00b7 5 GHz \u00b7 1201 Mbps"},
        {wifi(QStringLiteral("802.11n"), 4899, {}), "Wi-Fi 4 \u00b7 2.4 GHz"},
        {wifi(QStringLiteral("802.11ac"), 4900, {}), "Wi-Fi 5 \u00b7 5 GHz"},
        {wifi(QStringLiteral("802.11be"), 5925, {}), "Wi-Fi 7 \u00b7 6 GHz"},
        {wifi({}, 900, {}), "Wi-Fi"},
        {ethernet, "Ethernet \u00b7 1000 Mbps"},
        {cellBlank, "Cellular"},
        {cell, "5G \u00b7 Acme"},
        {unknownWithRate, "Not recorded"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.link.summary(), QString::fromUtf8(c.summary));
        EXPECT_EQ(LinkInfo::fromJson(c.link.toJson()), c.link) << c.summary;
        EXPECT_EQ(qHash(LinkInfo::fromJson(c.link.toJson())), qHash(c.link));
    }
}

TEST(LinkInfo, JsonKeyOrderAndTextForm)
{
    LinkInfo l;
    l.kind = LinkKind::cellular;
    l.note = QStringLiteral("n");
    l.carrierName = QStringLiteral("c");
    l.linkRateMbps = 5;
    EXPECT_EQ(l.toString(), QStringLiteral(R"(LinkInfo({"kind":"cellular","link_rate_mbps":5,"carrier_name":"c","note":"n"}))"));
}
