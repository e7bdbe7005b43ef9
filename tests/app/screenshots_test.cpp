// Pictures of every page in its states, for a person to look at. Runs only when
// NORVALIN_SCREENSHOTS_DIR names a directory (scripts/screenshots sets it).
#include "core/link_chip.h"
#include "screens_fixture.h"
#include "support/async.h"

#include <QDir>
#include <QImage>
#include <QTest>

using namespace norvalin;
using norvalin::test::runTask;

namespace {

const char *kFrame = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvalin
ApplicationWindow {
    id: frame
    width: 480
    height: 820
    visible: true
    color: NorvalinTheme.background
    Material.theme: Material.Dark
    Material.accent: NorvalinTheme.primary
    property var fake
    property url page
    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource(frame.page, frame.fake ? { controller: frame.fake } : {})
    }
}
)";

class Screenshots : public norvalin::test::ScreensFixture {
protected:
    void SetUp() override
    {
        m_out = qEnvironmentVariable("NORVALIN_SCREENSHOTS_DIR");
        if (m_out.isEmpty()) GTEST_SKIP() << "NORVALIN_SCREENSHOTS_DIR is not set (scripts/screenshots sets it)";
        QDir().mkpath(m_out);
    }
    void save(QQuickWindow *window, const QString &name)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(700); // animations and images settle
        const QImage image = window->grabWindow();
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(QDir(m_out).filePath(name + QStringLiteral(".png"))));
    }
    void shoot(const char *page, const QString &name, bool withFake = true)
    {
        QQmlComponent frame(&m_engine);
        frame.setData(kFrame, QUrl());
        std::unique_ptr<QObject> window(frame.createWithInitialProperties(
            {{QStringLiteral("fake"), withFake ? QVariant::fromValue(m_fake.get()) : QVariant()},
             {QStringLiteral("page"), QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/") + QString::fromLatin1(page))}}));
        ASSERT_NE(window, nullptr) << frame.errorString().toStdString();
        save(qobject_cast<QQuickWindow *>(window.get()), name);
    }
    QString m_out;
};

} // namespace

TEST_F(Screenshots, AllPages)
{
    QQuickWindow *main = loadMain();
    ASSERT_NE(main, nullptr);
    save(main, QStringLiteral("home_empty"));
    runTask(m_history.insert(QStringLiteral("sent"), QStringLiteral("Study PC"), QStringLiteral("app"),
                             QStringLiteral("client"), QStringLiteral("wifi"), std::nullopt, 412.4, 388.1, 2.1, 0.4));
    QMetaObject::invokeMethod(findItem(main, "homeScreen"), "refreshPreview");
    main->resize(480, 820);
    save(main, QStringLiteral("home_preview_narrow"));

    shoot("server/ServerScreen.qml", QStringLiteral("server_idle"), false);

    set("download", 412.3);
    set("progress", 0.35);
    shoot("client/LiveTestScreen.qml", QStringLiteral("live_download"));
    set("upload", 87.9);
    set("progress", 0.8);
    shoot("client/LiveTestScreen.qml", QStringLiteral("live_upload"));
    set("phase", QStringLiteral("error"));
    set("failedPhase", QStringLiteral("download"));
    set("errorMessage", QStringLiteral("The connection to the server was lost. Check that both devices are still on the same network."));
    shoot("client/LiveTestScreen.qml", QStringLiteral("live_error"));

    set("phase", QStringLiteral("result"));
    shoot("client/ResultScreen.qml", QStringLiteral("result_gone"));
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
    set("report", QVariantMap{{QStringLiteral("download"), 412.3}, {QStringLiteral("upload"), 388.1},
                              {QStringLiteral("ping"), 2.1}, {QStringLiteral("jitter"), 0.4}});
    set("hasReport", true);
    shoot("client/ResultScreen.qml", QStringLiteral("result"));
    set("sameHost", true);
    shoot("client/ResultScreen.qml", QStringLiteral("result_same_device"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}
