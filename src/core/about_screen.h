#pragma once
// The About page: the version, this application's licence and those of the libraries it
// ships with, read from the files installed with them.
#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

struct ComponentLicence {
    QString name;       // "Qt"
    QStringList files;  // where its licence text is installed, the first that exists counts
};

// The libraries the application is built from, each with its licence files.
QList<ComponentLicence> shippedComponents();
// The text of the first readable file, or a line saying none was found.
QString licenceText(const ComponentLicence &component);

class LicenceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString ownLicence READ ownLicence CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)

public:
    enum Role { NameRole = Qt::UserRole + 1, TextRole, SourceRole };

    explicit LicenceListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The MIT licence of Norvalin itself.
    QString ownLicence() const;
    QString versionLine() const;

private:
    QList<ComponentLicence> m_components;
};

} // namespace norvalin
