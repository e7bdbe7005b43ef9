// Pictures of every page in its states, for a person to look at. Runs only when
// NORVALIN_SCREENSHOTS_DIR names a directory (scripts/screenshots sets it).
#include "core/link_chip.h"
#include "screens_fixture.h"
#include "server_role_fixture.h"
#include "support/async.h"
#include "support/curl_runner.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <functional>
#include <unistd.h>

using namespace norvalin;
using namespace norvalin::test;

namespace {

struct FixedLinkProbe : LinkProbe {
    QCoro::Task<LinkInfo> current() const override
    {
        LinkInfo wired;
        wired.kind = LinkKind::ethernet;
        wired.linkRateMbps = 1000;
        co_return wired;
    }
};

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
        objectName: "pageLoader"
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
    // The page in a window of its own over the given controller (the stand-in by default);
    // prepare runs on the page before the picture is taken.
    void shoot(const char *page, const QString &name, QObject *controller = nullptr,
               const std::function<void(QQuickItem *)> &prepare = {})
    {
        QQmlComponent frame(&m_engine);
        frame.setData(kFrame, QUrl());
        std::unique_ptr<QObject> window(frame.createWithInitialProperties(
            {{QStringLiteral("fake"), QVariant::fromValue(controller ? controller : m_fake.get())},
             {QStringLiteral("page"), QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/") + QString::fromLatin1(page))}}));
        ASSERT_NE(window, nullptr) << frame.errorString().toStdString();
        auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
        if (prepare) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(quickWindow));
            QQuickItem *loader = findItem(quickWindow, "pageLoader");
            prepare(loader ? qvariant_cast<QQuickItem *>(loader->property("item")) : nullptr);
        }
        save(quickWindow, name);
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

    // The server role on loopback ports, announcing nothing, with one result received.
    FixedLinkProbe probe;
    ServerController server(loopbackServerRole(&m_history, 22000 + int(::getpid() % 1000) * 6, []() -> QCoro::Task<QStringList> {
        co_return QStringList{QStringLiteral("192.168.1.20")};
    }, &probe));
    shoot("server/ServerScreen.qml", QStringLiteral("server_idle"), &server);
    runTask(server.start());
    ASSERT_TRUE(server.port());
    const int port = *server.port();
    const QString body = QStringLiteral(R"({"device_name":"Study PC","dl_mbps":412.4,"ul_mbps":388.1,)"
                                        R"("ping_ms":2.1,"jitter_ms":0.4,"client_kind":"app"})");
    runTask(runCurl({QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-d"), body,
                     QStringLiteral("http://127.0.0.1:%1/api/result").arg(port)}));
    shoot("server/ServerScreen.qml", QStringLiteral("server_running"), &server);
    runTask(server.stop());

    shoot("client/DiscoveryScreen.qml", QStringLiteral("discovery_empty"));
    set("servers", QVariantList{
        QVariantMap{{QStringLiteral("title"), QStringLiteral("Desk")}, {QStringLiteral("subtitle"), QStringLiteral("linux • 192.168.1.20:52520")},
                    {QStringLiteral("host"), QStringLiteral("192.168.1.20")}, {QStringLiteral("port"), 52520}, {QStringLiteral("selected"), true}},
        QVariantMap{{QStringLiteral("title"), QStringLiteral("Living room TV box")}, {QStringLiteral("subtitle"), QStringLiteral("android • 192.168.1.31:52520")},
                    {QStringLiteral("host"), QStringLiteral("192.168.1.31")}, {QStringLiteral("port"), 52520}, {QStringLiteral("selected"), false}},
        QVariantMap{{QStringLiteral("title"), QStringLiteral("192.168.1.44")}, {QStringLiteral("subtitle"), QStringLiteral("192.168.1.44:8080")},
                    {QStringLiteral("host"), QStringLiteral("192.168.1.44")}, {QStringLiteral("port"), 8080}, {QStringLiteral("selected"), false}}});
    set("hasSelection", true);
    shoot("client/DiscoveryScreen.qml", QStringLiteral("discovery_list"));
    // The address dialog open on the list, in the state `fill` leaves it in.
    const auto withDialog = [](std::function<void(QObject *)> fill) {
        return [fill](QQuickItem *page) {
            ASSERT_NE(page, nullptr);
            QMetaObject::invokeMethod(page, "openManualDialog");
            auto *dialog = page->findChild<QObject *>(QStringLiteral("manualDialog"));
            ASSERT_NE(dialog, nullptr);
            waitUntil([&] { return dialog->property("opened").toBool(); });
            fill(dialog);
        };
    };
    shoot("client/DiscoveryScreen.qml", QStringLiteral("manual_address_error"), nullptr, withDialog([](QObject *dialog) {
        dialog->setProperty("errorText", QStringLiteral("Could not reach a Norvalin server at 192.168.1.50:52520"));
    }));
    shoot("client/DiscoveryScreen.qml", QStringLiteral("manual_address_checking"), nullptr, withDialog([](QObject *dialog) {
        dialog->findChild<QObject *>(QStringLiteral("hostField"))->setProperty("text", QStringLiteral("192.168.1.50"));
        QMetaObject::invokeMethod(dialog, "submit"); // the stand-in never answers
    }));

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
    finishTest(412.3, 388.1, 2.1, 0.4);
    shoot("client/ResultScreen.qml", QStringLiteral("result"));
    set("sameHost", true);
    shoot("client/ResultScreen.qml", QStringLiteral("result_same_device"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}
