#include "server/bundle_asset_loader.h"

#include <QFile>

namespace norvalin {

std::optional<QByteArray> bundleAssetLoader(const QString &path)
{
    QFile file(QStringLiteral(":/") + path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace norvalin
