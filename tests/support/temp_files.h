#pragma once
// Files a test makes inside its own temporary folder.
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace norvalin::test {

// An empty, readable file of that name in dir (an extra authority a check only has to read);
// empty when it could not be made.
inline QString emptyFileIn(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    return path;
}

} // namespace norvalin::test
