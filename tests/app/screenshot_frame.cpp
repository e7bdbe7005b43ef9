#include "screenshot_frame.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace norvalin::test {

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
    property url page
    property var properties
    Loader {
        objectName: "pageLoader"
        anchors.fill: parent
        Component.onCompleted: setSource(frame.page, frame.properties)
    }
}
)";

QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = itemNamed(child, name)) return found;
    }
    return nullptr;
}

} // namespace

QString screenshotsDir()
{
    const QString dir = qEnvironmentVariable("NORVALIN_SCREENSHOTS_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    return dir;
}

QUrl qmlPage(const char *path) { return QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/") + QString::fromLatin1(path)); }

void savePicture(QQuickWindow *window, const QString &dir, const QString &name)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name.toStdString();
    QTest::qWait(700); // animations and images settle
    const QImage image = window->grabWindow();
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(QDir(dir).filePath(name + QStringLiteral(".png")))) << name.toStdString();
}

void shootPage(QQmlEngine &engine, const QString &dir, const PageShot &shot)
{
    QQmlComponent frame(&engine);
    frame.setData(kFrame, QUrl());
    std::unique_ptr<QObject> window(frame.createWithInitialProperties({{QStringLiteral("width"), shot.size.width()},
                                                                       {QStringLiteral("height"), shot.size.height()},
                                                                       {QStringLiteral("page"), shot.page},
                                                                       {QStringLiteral("properties"), shot.properties}}));
    ASSERT_NE(window, nullptr) << frame.errorString().toStdString();
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quickWindow)) << shot.name.toStdString();
    QQuickItem *loader = itemNamed(quickWindow->contentItem(), QStringLiteral("pageLoader"));
    QQuickItem *page = loader ? qvariant_cast<QQuickItem *>(loader->property("item")) : nullptr;
    ASSERT_NE(page, nullptr) << shot.name.toStdString() << ": " << shot.page.toString().toStdString();
    if (shot.prepare) shot.prepare(page);
    savePicture(quickWindow, dir, shot.name);
}

void shootAtSizes(QQmlEngine &engine, const QString &dir, const QUrl &page, const QString &name,
                  const std::function<QVariantMap()> &properties, const std::function<void(QQuickItem *)> &prepare)
{
    for (const ScreenshotSize &size : kScreenshotSizes) {
        shootPage(engine, dir, {page, properties(), name + QString::fromLatin1(size.suffix), size.size, prepare});
    }
}

bool scrollPageTo(QQuickItem *page, const char *name)
{
    QQuickItem *flick = nullptr;
    for (QQuickItem *child : page->findChildren<QQuickItem *>()) {
        if (child->inherits("QQuickFlickable")) {
            flick = child;
            break;
        }
    }
    QQuickItem *target = itemNamed(page, QString::fromLatin1(name));
    if (!flick || !target) return false;
    const double room = flick->property("contentHeight").toDouble() - flick->height();
    const double y = target->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF()).y() - 12;
    flick->setProperty("contentY", std::clamp(y, 0.0, std::max(0.0, room)));
    return true;
}

} // namespace norvalin::test
