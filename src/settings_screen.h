#pragma once
// The settings page as QML sees it: the device name with its check, the names of the
// networks results were taken on, the internet test's agreement and service, and the version.
#include "core/settings_service.h"
#include "history/history_store.h"
#include "network_label_model.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

// "Label must be 1-64 characters." for a label that does not qualify once trimmed, or nothing.
QString networkLabelError(const QString &label);

class SettingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(norvalin::SettingsService *settings READ settings WRITE setSettings NOTIFY changed)
    Q_PROPERTY(norvalin::HistoryStore *store READ store WRITE setStore NOTIFY changed)
    // Device name.
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(bool nameSaved READ nameSaved NOTIFY changed)
    // Network names.
    Q_PROPERTY(bool networksLoading READ networksLoading NOTIFY changed)
    Q_PROPERTY(QString currentNetwork READ currentNetwork NOTIFY changed)
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY changed)
    Q_PROPERTY(QString labelError READ labelError NOTIFY changed)
    Q_PROPERTY(bool labelSaved READ labelSaved NOTIFY changed)
    Q_PROPERTY(norvalin::NetworkLabelModel *labels READ labels CONSTANT)
    Q_PROPERTY(QString labelsError READ labelsError NOTIFY changed)
    // Internet test.
    Q_PROPERTY(bool agreed READ agreed NOTIFY changed)
    Q_PROPERTY(bool withdrawn READ withdrawn NOTIFY changed)
    Q_PROPERTY(QString withdrawError READ withdrawError NOTIFY changed)
    Q_PROPERTY(QString agreementText READ agreementText NOTIFY changed)
    Q_PROPERTY(QString pingException READ pingException CONSTANT)
    Q_PROPERTY(QString noticeTitle READ noticeTitle CONSTANT)
    Q_PROPERTY(QStringList noticeParagraphs READ noticeParagraphs NOTIFY changed)
    Q_PROPERTY(QString serviceUrl READ serviceUrl NOTIFY changed)
    Q_PROPERTY(QString serviceCaFile READ serviceCaFile NOTIFY changed)
    Q_PROPERTY(QString serviceError READ serviceError NOTIFY changed)
    Q_PROPERTY(QString serviceSaved READ serviceSaved NOTIFY changed)
    // About.
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString privacyLine READ privacyLine CONSTANT)

public:
    using NetworkIdentitySource = std::function<QCoro::Task<std::optional<QString>>()>;

    explicit SettingsScreenState(QObject *parent = nullptr);
    ~SettingsScreenState() override;

    SettingsService *settings() const { return m_settings; }
    void setSettings(SettingsService *settings);
    HistoryStore *store() const { return m_store; }
    // Setting the store loads the network names once.
    void setStore(HistoryStore *store);

    QString nameError() const { return m_nameError; }
    bool nameSaved() const { return m_nameSaved; }
    bool networksLoading() const { return m_networksLoading; }
    QString currentNetwork() const { return m_currentNetwork.value_or(QString()); }
    // The stored name of the current network, or nothing.
    QString currentLabel() const;
    QString labelError() const { return m_labelError; }
    bool labelSaved() const { return m_labelSaved; }
    NetworkLabelModel *labels() { return &m_labels; }
    // Why the last delete from the saved networks failed, or nothing.
    QString labelsError() const { return m_labelsError; }
    bool agreed() const;
    bool withdrawn() const { return m_withdrawn; }
    QString withdrawError() const { return m_withdrawError; }
    QString agreementText() const;
    QString pingException() const;
    QString noticeTitle() const;
    QStringList noticeParagraphs() const;
    // The service as configured (the public one when none is), and its extra authority.
    QString serviceUrl() const;
    QString serviceCaFile() const;
    // Why the last service given was refused, in the command line's words; or nothing.
    QString serviceError() const { return m_serviceError; }
    // What the last change of the service left, once it is stored; or nothing.
    QString serviceSaved() const { return m_serviceSaved; }
    QString versionLine() const;
    QString privacyLine() const;

    // The device name the field starts with.
    Q_INVOKABLE QString deviceName() const;
    Q_INVOKABLE void saveName(const QString &text);
    Q_INVOKABLE void nameEdited();
    Q_INVOKABLE void saveLabel(const QString &text);
    Q_INVOKABLE void labelEdited();
    Q_INVOKABLE QString checkLabel(const QString &text) const { return networkLabelError(text); }
    // The label is stored trimmed; a label that does not qualify changes nothing.
    Q_INVOKABLE void renameLabel(const QString &networkId, const QString &label);
    Q_INVOKABLE void deleteLabel(const QString &networkId);
    Q_INVOKABLE void withdraw();
    // Stores the service after the same check `norvalin settings internet-test service`
    // makes (https only, a host and an optional port; a readable authority file when one
    // is given); a service that fails it changes nothing.
    Q_INVOKABLE void saveService(const QString &url, const QString &caFile);
    // Back to the public service, with no extra authority.
    Q_INVOKABLE void useDefaultService();
    Q_INVOKABLE void serviceEdited();

    QCoro::Task<void> loadNetworks();
    QCoro::Task<void> saveNameNow(QString text);
    QCoro::Task<void> saveLabelNow(QString text);
    QCoro::Task<void> renameLabelNow(QString networkId, QString label);
    QCoro::Task<void> deleteLabelNow(QString networkId);
    QCoro::Task<void> withdrawNow();
    QCoro::Task<void> storeService(QString url, QString caFile);

    // Where the current network identity comes from (tests replace it).
    NetworkIdentitySource networkIdentity;

Q_SIGNALS:
    void changed();
    // The current network's label field is to show text (after the first load, a rename
    // or a delete of the current network's name).
    void labelFieldReset(const QString &text);
    // A rename has ended: error is empty when the new name was stored, else why not.
    void renameFinished(const QString &networkId, const QString &error);

private:
    QCoro::Task<void> refreshLabels();

    QPointer<SettingsService> m_settings;
    QMetaObject::Connection m_settingsConnection;
    QPointer<HistoryStore> m_store;
    NetworkLabelModel m_labels;
    QString m_nameError;
    bool m_nameSaved = false;
    bool m_networksLoading = true;
    std::optional<QString> m_currentNetwork;
    QString m_labelError;
    bool m_labelSaved = false;
    bool m_withdrawn = false;
    QString m_withdrawError;
    QString m_serviceError;
    QString m_serviceSaved;
    QString m_labelsError;
};

} // namespace norvalin
