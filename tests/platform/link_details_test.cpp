#include "platform/link_details_linux.h"
#include "support/async.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvalin;
using norvalin::test::runTask;

namespace {

// A made-up /sys/class/net with the files the link description reads.
class FakeSysfs {
public:
    struct Iface {
        QString name;
        int type = 1;            // ARPHRD_ETHER
        QString devType;         // DEVTYPE in uevent
        bool physical = true;    // a "device" link
        bool wireless = false;   // a "wireless" directory
        QString operstate = QStringLiteral("up");
        QString speed = QStringLiteral("1000");
        QStringList ports;       // brif entries of a bridge
    };

    void add(const Iface &i)
    {
        const QString dir = m_root.filePath(i.name);
        QDir().mkpath(dir);
        write(dir + QStringLiteral("/type"), QString::number(i.type));
        write(dir + QStringLiteral("/uevent"), QStringLiteral("INTERFACE=%1\nIFINDEX=7\n").arg(i.name)
                                                   + (i.devType.isEmpty() ? QString() : QStringLiteral("DEVTYPE=%1\n").arg(i.devType)));
        write(dir + QStringLiteral("/operstate"), i.operstate + u'\n');
        if (!i.speed.isNull()) write(dir + QStringLiteral("/speed"), i.speed + u'\n');
        if (i.physical) QDir().mkpath(dir + QStringLiteral("/device"));
        if (i.wireless) QDir().mkpath(dir + QStringLiteral("/wireless"));
        for (const QString &port : i.ports) QDir().mkpath(dir + QStringLiteral("/brif/") + port);
    }
    QString root() const { return m_root.path(); }

private:
    static void write(const QString &path, const QString &text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
    }
    QTemporaryDir m_root;
};

LinkInfo ethernet(std::optional<int> rate, std::optional<QString> note = std::nullopt)
{
    LinkInfo l;
    l.kind = LinkKind::ethernet;
    l.linkRateMbps = rate;
    l.note = std::move(note);
    return l;
}

LinkInfo ofKind(LinkKind kind, std::optional<QString> note = std::nullopt)
{
    LinkInfo l;
    l.kind = kind;
    l.note = std::move(note);
    return l;
}

} // namespace

TEST(LinkDetails, InterfacesDescribedFromSysfs)
{
    using I = FakeSysfs::Iface;
    FakeSysfs sys;
    auto iface = [](const char *name) {
        I i;
        i.name = QString::fromLatin1(name);
        return i;
    };
    I eth = iface("enp3s0");
    I slow = iface("eno1");
    slow.speed = QStringLiteral("100");
    I noSpeed = iface("eth1");
    noSpeed.speed = QStringLiteral("-1");
    I veth = iface("lan0");
    veth.physical = false;
    veth.speed = QStringLiteral("10000");
    I dummy = iface("dummy0");
    dummy.physical = false;
    dummy.speed = QString();
    I bond = iface("bond0");
    bond.physical = false;
    bond.devType = QStringLiteral("bond");
    bond.speed = QStringLiteral("2000");
    I vlan = iface("enp3s0.10");
    vlan.physical = false;
    vlan.devType = QStringLiteral("vlan");
    I bridge = iface("br0");
    bridge.physical = false;
    bridge.devType = QStringLiteral("bridge");
    bridge.ports = {QStringLiteral("vnet0"), QStringLiteral("enp3s0")};
    I vnet = iface("vnet0"); // a virtual machine's tap: not the way out
    vnet.physical = false;
    I lonelyBridge = iface("br1");
    lonelyBridge.physical = false;
    lonelyBridge.devType = QStringLiteral("bridge");
    lonelyBridge.ports = {QStringLiteral("vnet0")};
    I wwan = iface("wwan0");
    wwan.type = 519; // raw IP
    wwan.devType = QStringLiteral("wwan");
    I ib = iface("ib0");
    ib.type = 32; // InfiniBand
    I wlan = iface("wlp2s0");
    wlan.wireless = true;
    wlan.devType = QStringLiteral("wlan");
    for (const I &i : {eth, slow, noSpeed, veth, dummy, bond, vlan, bridge, vnet, lonelyBridge, wwan, ib, wlan}) {
        sys.add(i);
    }

    struct Case {
        const char *name;
        LinkInfo expected;
    };
    const Case cases[] = {
        {"enp3s0", ethernet(1000)},
        {"eno1", ethernet(100)},
        {"eth1", ethernet(std::nullopt, QStringLiteral("The adapter does not report its speed"))},
        {"lan0", ethernet(10000, QStringLiteral("Virtual interface lan0; its speed is nominal"))},
        {"dummy0", ethernet(std::nullopt, QStringLiteral("Virtual interface dummy0"))},
        {"bond0", ethernet(2000, QStringLiteral("Bonded interface bond0"))},
        {"enp3s0.10", ethernet(1000, QStringLiteral("VLAN interface enp3s0.10"))},
        {"br0", ethernet(1000, QStringLiteral("Bridge br0 over enp3s0"))},
        {"br1", ethernet(std::nullopt, QStringLiteral("Bridge br1 without a running physical port"))},
        {"wwan0", ofKind(LinkKind::cellular)},
        {"ib0", LinkInfo::unknownLink()},
        {"missing0", LinkInfo::unknownLink()},
        {"..", LinkInfo::unknownLink()},
        {"../../etc", LinkInfo::unknownLink()},
        // Not an interface of this machine, so nl80211 cannot be asked about it.
        {"wlp2s0", ofKind(LinkKind::wifi, QStringLiteral("Wi-Fi details are not available"))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(runTask(interfaceLink(QString::fromLatin1(c.name), sys.root())), c.expected)
            << c.name << " gave " << runTask(interfaceLink(QString::fromLatin1(c.name), sys.root())).toString().toStdString();
    }
}

TEST(LinkDetails, SysfsKinds)
{
    FakeSysfs sys;
    FakeSysfs::Iface wlan;
    wlan.name = QStringLiteral("wlan0");
    wlan.wireless = true;
    wlan.speed = QString();
    sys.add(wlan);
    FakeSysfs::Iface down;
    down.name = QStringLiteral("eth0");
    down.operstate = QStringLiteral("down");
    sys.add(down);

    const SysfsInterface w = readSysfsInterface(QStringLiteral("wlan0"), sys.root());
    EXPECT_TRUE(w.exists);
    EXPECT_EQ(w.kind, InterfaceKind::wireless);
    const SysfsInterface e = readSysfsInterface(QStringLiteral("eth0"), sys.root());
    EXPECT_EQ(e.kind, InterfaceKind::wired);
    EXPECT_FALSE(e.up);
    EXPECT_TRUE(e.physical);
    EXPECT_FALSE(readSysfsInterface(QStringLiteral("nope"), sys.root()).exists);
}
