#pragma once
// The client screens' wording and checks, for QML.
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace norvalin {

class ClientScreenText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString phaseLabel(double progress) const;
    Q_INVOKABLE double progress(double progress) const;
    Q_INVOKABLE double figure(double progress, double downloadMbps, double uploadMbps) const;
    Q_INVOKABLE QString mbps(double value) const;
    Q_INVOKABLE QString failedDuring(const QString &phase) const;
    Q_INVOKABLE QString errorText(const QString &message) const;
    Q_INVOKABLE QString verdict(double downloadMbps, bool sameHost) const;
    Q_INVOKABLE QString sameHostNote() const;
    Q_INVOKABLE QString tile(double value, const QString &unit) const;
    Q_INVOKABLE QString peerLine(const QString &name, const QString &networkType) const;
    // Maps with name, model, host, port: merged, deduplicated, sorted, each with title and subtitle.
    Q_INVOKABLE QVariantList knownServers(const QVariantList &discovered, const QVariantList &manual) const;
    // {ok, host, port, error}.
    Q_INVOKABLE QVariantMap checkManualAddress(const QString &host, const QString &port) const;
    Q_INVOKABLE QString manualFailure(const QString &host, int port) const;
};

} // namespace norvalin
