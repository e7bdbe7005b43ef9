#pragma once
// Fake data for the client screens: a stand-in for the client controller with the
// properties and calls the screens use, and a loader for one screen over it.
#include "app_fixture.h"
#include "core/link_chip.h"

#include <QQmlComponent>
#include <QQuickItem>

namespace norvalin::test {

inline const char *kFakeClientController = R"(
import QtQml
QtObject {
    property string phase: "testing"
    property double download: 0
    property double upload: 0
    property double progress: 0
    property string errorMessage: ""
    property string failedPhase: ""
    property bool hasReport: false
    property var report: ({ download: 0, upload: 0, ping: 0, jitter: 0 })
    property bool sameHost: false
    property bool hasServer: false
    property string serverName: ""
    property string serverNetworkType: ""
    property var ownLink
    property var serverLink
    property var servers: []
    property bool hasSelection: false
    property int browsingStarts: 0
    property int browsingStops: 0
    property var selections: []
    property var checks: []
    signal manualServerChecked(string host, int port, bool reachable)
    function startBrowsing() { browsingStarts++ }
    function stopBrowsing() { browsingStops++ }
    function select(host, port) { selections = selections.concat([host + ":" + port]) }
    function addManualServer(host, port) { checks = checks.concat([host + ":" + port]) }
    property int cancels: 0
    property int runs: 0
    property int backs: 0
    function cancelTest() { cancels++ }
    function runTest() { runs++; phase = "testing" }
    function backToBrowsing() { backs++; phase = "browsing" }
}
)";

class ScreensFixture : public AppFixture {
protected:
    ScreensFixture()
    {
        QQmlComponent fake(&m_engine);
        fake.setData(kFakeClientController, QUrl());
        m_fake.reset(fake.create());
        EXPECT_NE(m_fake, nullptr) << fake.errorString().toStdString();
    }
    ~ScreensFixture() override { m_screen.reset(); }

    QQuickItem *openScreen(const char *file)
    {
        QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/") + QString::fromLatin1(file)));
        QObject *object =
            component.createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(m_fake.get())}});
        EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        m_screen.reset(qobject_cast<QQuickItem *>(object));
        if (m_screen) m_screen->setSize(QSizeF(480, 820));
        return m_screen.get();
    }
    QQuickItem *item(const char *name) const { return findItem(m_screen.get(), QString::fromLatin1(name)); }
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    void set(const char *property, const QVariant &value) { m_fake->setProperty(property, value); }
    // A finished test against "Desk" over Ethernet, this device on 5 GHz Wi-Fi.
    void finishTest(double download, double upload, double ping, double jitter)
    {
        LinkInfo own;
        own.kind = LinkKind::wifi;
        own.wifiStandard = QStringLiteral("802.11ax");
        own.wifiBandMhz = 5180;
        own.linkRateMbps = 1201;
        LinkInfo wired;
        wired.kind = LinkKind::ethernet;
        wired.linkRateMbps = 1000;
        set("ownLink", QVariant::fromValue(LinkView(own)));
        set("serverLink", QVariant::fromValue(LinkView(wired)));
        set("serverName", QStringLiteral("Desk"));
        set("serverNetworkType", QStringLiteral("ethernet"));
        set("hasServer", true);
        set("report", QVariantMap{{QStringLiteral("download"), download}, {QStringLiteral("upload"), upload},
                                  {QStringLiteral("ping"), ping}, {QStringLiteral("jitter"), jitter}});
        set("hasReport", true);
    }

    std::unique_ptr<QObject> m_fake;
    std::unique_ptr<QQuickItem> m_screen;
};

} // namespace norvalin::test
