// Pictures of the ping monitor page in its states, at the window's default and minimum
// size, for a person to look at. Runs only when NORVALIN_SCREENSHOTS_DIR names a
// directory. The probes are scripted (nothing leaves this machine).
#include "ping_fixture.h"

#include <QDir>
#include <QImage>
#include <algorithm>
#include <cmath>

using namespace norvalin;
using namespace norvalin::test;

namespace {

const char *kFrame = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvalin
ApplicationWindow {
    id: frame
    visible: true
    color: NorvalinTheme.background
    Material.theme: Material.Dark
    Material.accent: NorvalinTheme.primary
    property var ping
    Loader {
        objectName: "pageLoader"
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Norvalin/tools/PingMonitorScreen.qml", { ping: frame.ping })
    }
}
)";

struct Size {
    const char *suffix;
    int width, height;
};
const Size kSizes[] = {{"", 960, 760}, {"_min", 420, 560}};

class ScreenshotsPing : public PingScreenFixture {
protected:
    void SetUp() override
    {
        m_out = qEnvironmentVariable("NORVALIN_SCREENSHOTS_DIR");
        if (m_out.isEmpty()) GTEST_SKIP() << "NORVALIN_SCREENSHOTS_DIR is not set";
        QDir().mkpath(m_out);
    }
    // The page over the fixture's state in a window of each size, scrolled so that the
    // named item is at the top (none: the top of the page).
    void shoot(const QString &name, const char *scrollTo = nullptr)
    {
        for (const Size &size : kSizes) {
            QQmlComponent frame(&m_engine);
            frame.setData(kFrame, QUrl());
            std::unique_ptr<QObject> window(frame.createWithInitialProperties(
                {{QStringLiteral("width"), size.width},
                 {QStringLiteral("height"), size.height},
                 {QStringLiteral("ping"), QVariant::fromValue(&m_state)}}));
            ASSERT_NE(window, nullptr) << frame.errorString().toStdString();
            auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(quickWindow));
            QQuickItem *loader = findItem(quickWindow, "pageLoader");
            QQuickItem *page = loader ? qvariant_cast<QQuickItem *>(loader->property("item")) : nullptr;
            ASSERT_NE(page, nullptr) << name.toStdString();
            QTest::qWait(100);
            if (scrollTo) scrolled(page, scrollTo);
            QTest::qWait(600); // animations and images settle
            const QImage image = quickWindow->grabWindow();
            ASSERT_FALSE(image.isNull()) << name.toStdString();
            EXPECT_TRUE(image.save(QDir(m_out).filePath(name + QString::fromLatin1(size.suffix) + QStringLiteral(".png"))));
        }
    }
    static void scrolled(QQuickItem *page, const char *name)
    {
        QQuickItem *flick = nullptr;
        for (QQuickItem *child : page->findChildren<QQuickItem *>()) {
            if (child->inherits("QQuickFlickable")) {
                flick = child;
                break;
            }
        }
        QQuickItem *target = findItem(page, QString::fromLatin1(name));
        if (!flick || !target) return;
        const double room = flick->property("contentHeight").toDouble() - flick->height();
        const double y = target->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF()).y() - 12;
        flick->setProperty("contentY", std::clamp(y, 0.0, std::max(0.0, room)));
    }
    // A home router's round trips: around 14 ms with a little wobble.
    void addHealthy(int count, int phase = 0)
    {
        for (int i = 0; i < count; ++i) {
            m_target->add(1, PingOutcome::connected, 13.5 + 2.5 * std::sin((i + phase) * 0.7) + (i % 7 == 3 ? 6 : 0));
        }
    }
    QString m_out;
};

TEST_F(ScreenshotsPing, States)
{
    shoot(QStringLiteral("ping_before_start"));
    m_state.setHost(QStringLiteral("https://router.lan/"));
    m_state.setPort(QStringLiteral("0"));
    m_state.start();
    shoot(QStringLiteral("ping_input_errors"));

    // Running, all answered.
    m_state.setHost(QStringLiteral("192.168.1.1"));
    m_state.setPort(QStringLiteral("80"));
    addHealthy(34);
    m_state.start();
    ASSERT_TRUE(sentReaches(34));
    shoot(QStringLiteral("ping_running"));
    shoot(QStringLiteral("ping_running_chart"), "chartCard");

    // Drops and a few probes that could not be sent.
    addHealthy(6, 34);
    m_target->add(1, PingOutcome::timeout);
    addHealthy(5, 41);
    m_target->add(2, PingOutcome::timeout);
    addHealthy(4, 48);
    m_target->add(1, PingOutcome::unreachable);
    addHealthy(3, 53);
    m_target->add(1, PingOutcome::timeout);
    addHealthy(3, 57);
    ASSERT_TRUE(sentReaches(60));
    shoot(QStringLiteral("ping_with_loss"));
    shoot(QStringLiteral("ping_with_loss_chart"), "chartCard");

    // Stopped: the figures stay.
    m_state.stop();
    m_target->released = true;
    ASSERT_TRUE(waitUntil([&] { return !m_state.snapshot()->running; }));
    shoot(QStringLiteral("ping_stopped"));
    shoot(QStringLiteral("ping_stopped_stats"), "statsCard");

    // A name that does not resolve.
    m_target->released = false;
    m_state.setHost(QStringLiteral("nas.invalid"));
    m_target->add(4, PingOutcome::dnsFailure);
    m_state.start();
    ASSERT_TRUE(sentReaches(4));
    shoot(QStringLiteral("ping_host_not_found"));
    EXPECT_TRUE(m_warnings.isEmpty()) << warnings().toStdString();
}

} // namespace
