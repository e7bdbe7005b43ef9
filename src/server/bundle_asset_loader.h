#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace norvalin {

// Reads a file of the application's asset bundle (the Qt resources, by the same path as
// in the source tree, e.g. "assets/web/index.html"); nothing when it is not there.
std::optional<QByteArray> bundleAssetLoader(const QString &path);

} // namespace norvalin
