#include "core/about_screen.h"

#include <QCoreApplication>
#include <QFile>

namespace norvalin {

namespace {

QString debianCopyright(const char *package)
{
    return QStringLiteral("/usr/share/doc/%1/copyright").arg(QLatin1String(package));
}

QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QList<ComponentLicence> shippedComponents()
{
    // The shared libraries come with their Debian packages, which the application's
    // package depends on; nlohmann-json is compiled in, so the package carries its copy.
    return {
        {QStringLiteral("Qt"), {debianCopyright("libqt6core6")}},
        {QStringLiteral("QCoro"), {debianCopyright("libqcoro6core0")}},
        {QStringLiteral("libcurl"), {debianCopyright("libcurl4")}},
        {QStringLiteral("libmicrohttpd"), {debianCopyright("libmicrohttpd12")}},
        {QStringLiteral("Avahi"), {debianCopyright("libavahi-client3")}},
        {QStringLiteral("SQLite"), {debianCopyright("libsqlite3-0")}},
        {QStringLiteral("libqrencode"), {debianCopyright("libqrencode4")}},
        {QStringLiteral("nlohmann-json"),
         {QStringLiteral(NORVALIN_DOC_DIR "/nlohmann-json.copyright"), debianCopyright("nlohmann-json3-dev")}},
        {QStringLiteral("libnl"), {debianCopyright("libnl-genl-3-200"), debianCopyright("libnl-3-200")}},
    };
}

QString licenceText(const ComponentLicence &component)
{
    for (const QString &path : component.files) {
        const QString text = readAll(path);
        if (!text.isEmpty()) return text;
    }
    //: %1 is a library's name, %2 the files looked for.
    return QCoreApplication::translate("AboutScreen", "The licence file of %1 is not installed (looked for %2).")
        .arg(component.name, component.files.join(QStringLiteral(", ")));
}

LicenceListModel::LicenceListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_components(shippedComponents())
{
}

int LicenceListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_components.size()); }

QHash<int, QByteArray> LicenceListModel::roleNames() const
{
    return {{NameRole, "name"}, {TextRole, "licence"}, {SourceRole, "source"}};
}

QVariant LicenceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_components.size()) return {};
    const ComponentLicence &c = m_components.at(index.row());
    switch (role) {
    case NameRole: return c.name;
    case TextRole: return licenceText(c); // read when the row is shown
    case SourceRole: {
        for (const QString &path : c.files) {
            if (QFile::exists(path)) return path;
        }
        return QString();
    }
    }
    return {};
}

QString LicenceListModel::ownLicence() const
{
    const QString text = readAll(QStringLiteral(":/LICENSE")).trimmed();
    if (text.isEmpty()) return QStringLiteral("MIT License");
    // The file breaks its lines for a terminal; the page wraps paragraphs itself.
    QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    for (QString &p : paragraphs) p = p.simplified();
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString LicenceListModel::versionLine() const
{
    //: %1 is the version number; the protocol version stays "v1".
    return QCoreApplication::translate("AboutScreen", "Norvalin %1 • protocol v1").arg(QStringLiteral(NORVALIN_VERSION));
}

} // namespace norvalin
