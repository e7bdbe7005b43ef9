#include "platform/network_interfaces.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvalin;

namespace {

// A made-up /sys/class/net: a directory per interface, "device" when hardware stands
// behind it, "bridge" and "brif/PORT" for a bridge, "lower_X" for what it is stacked on.
class FakeNet {
public:
    void add(const QString &name, bool device, const QStringList &ports = {}, const QStringList &lowers = {},
             bool bridgeDevType = true)
    {
        const QString dir = m_root.filePath(name);
        QDir().mkpath(dir);
        if (device) QDir().mkpath(dir + QStringLiteral("/device"));
        const bool bridge = !ports.isEmpty() || name.startsWith(QLatin1String("br"));
        if (bridge) {
            QDir().mkpath(dir + QStringLiteral("/bridge"));
            QDir().mkpath(dir + QStringLiteral("/brif"));
        }
        for (const QString &port : ports) QDir().mkpath(dir + QStringLiteral("/brif/") + port);
        for (const QString &lower : lowers) QDir().mkpath(dir + QStringLiteral("/lower_") + lower);
        QFile uevent(dir + QStringLiteral("/uevent"));
        if (uevent.open(QIODevice::WriteOnly)) {
            uevent.write(QStringLiteral("INTERFACE=%1\n").arg(name).toUtf8());
            if (bridge && bridgeDevType) uevent.write("DEVTYPE=bridge\n");
        }
    }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};

} // namespace

TEST(NetworkInterfaces, BridgesWithoutAPhysicalPortAreVirtual)
{
    FakeNet net;
    net.add(QStringLiteral("eth0"), true);
    net.add(QStringLiteral("eth1"), true);
    net.add(QStringLiteral("veth1a2b"), false);
    net.add(QStringLiteral("tap0"), false);
    net.add(QStringLiteral("vnet3"), false);
    net.add(QStringLiteral("bond0"), false, {}, {QStringLiteral("eth1")});
    net.add(QStringLiteral("eth0.10"), false, {}, {QStringLiteral("eth0")});
    net.add(QStringLiteral("loop0"), false, {}, {QStringLiteral("loop1")});
    net.add(QStringLiteral("loop1"), false, {}, {QStringLiteral("loop0")});

    net.add(QStringLiteral("br0"), false, {QStringLiteral("eth0"), QStringLiteral("vnet3")});
    net.add(QStringLiteral("br-bond"), false, {QStringLiteral("bond0")});
    net.add(QStringLiteral("brvlan"), false, {QStringLiteral("eth0.10")}, {}, false);
    net.add(QStringLiteral("br-guests"), false, {QStringLiteral("veth1a2b"), QStringLiteral("tap0"), QStringLiteral("vnet3")});
    net.add(QStringLiteral("br-empty"), false);
    net.add(QStringLiteral("br-gone"), false, {QStringLiteral("nosuchport")});
    net.add(QStringLiteral("br-loop"), false, {QStringLiteral("loop0")});

    struct Case {
        const char *name;
        bool virtualOnly;
    };
    const Case cases[] = {
        {"br0", false},       // a physical port next to a guest's
        {"br-bond", false},   // a bond over a NIC
        {"brvlan", false},    // a VLAN over a NIC, a bridge known by its "bridge" directory only
        {"br-guests", true},  // veth, tap and vnet ports only
        {"br-empty", true},   // no port at all
        {"br-gone", true},    // a port that is no longer there
        {"br-loop", true},    // stacked in a circle, never reaching a device
        {"eth0", false},      // not a bridge
        {"veth1a2b", false},  // not a bridge either: the name rules judge it
        {"nosuch", false},
        {"../eth0", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isVirtualOnlyBridge(QString::fromUtf8(c.name), net.root()), c.virtualOnly) << c.name;
    }
}
