#pragma once
// What the picture tests share: the frame a page is loaded into (the application's dark
// window with a Loader), the window sizes pages are shown at, and taking one picture of a
// page in such a frame. The pictures are for a person to look at; they run only when
// NORVALIN_SCREENSHOTS_DIR names a directory (scripts/screenshots sets it).
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

namespace norvalin::test {

// The window's default size and its minimum, with the suffix of their file names.
struct ScreenshotSize {
    const char *suffix;
    QSize size;
};
inline const ScreenshotSize kScreenshotSizes[] = {{"", {960, 760}}, {"_min", {420, 560}}};

// The directory the pictures go to, made if needed; empty when NORVALIN_SCREENSHOTS_DIR is
// not set (the tests then skip).
QString screenshotsDir();

// A page of the application's QML module, e.g. "tools/devices/DevicesScreen.qml".
QUrl qmlPage(const char *path);

// Saves what the window shows as DIR/NAME.png once it is exposed and has settled.
void savePicture(QQuickWindow *window, const QString &dir, const QString &name);

struct PageShot {
    QUrl page;
    QVariantMap properties; // the page's initial properties
    QString name;           // the file name without ".png"
    QSize size;
    std::function<void(QQuickItem *page)> prepare = {}; // runs on the page before the picture
};

// One picture of a page in a frame window of its own, closed again afterwards.
void shootPage(QQmlEngine &engine, const QString &dir, const PageShot &shot);

// The page at each size of kScreenshotSizes (NAME.png, NAME_min.png); properties gives
// the page's initial properties for each window.
void shootAtSizes(QQmlEngine &engine, const QString &dir, const QUrl &page, const QString &name,
                  const std::function<QVariantMap()> &properties, const std::function<void(QQuickItem *)> &prepare = {});

// Scrolls the page's first Flickable so that the named item is at its top, or as far as
// it goes; false when there is no such Flickable or item.
bool scrollPageTo(QQuickItem *page, const char *name);

} // namespace norvalin::test
