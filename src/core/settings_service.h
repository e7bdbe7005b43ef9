#pragma once
// The user's two persisted settings: this device's name and whether the disclosure of
// the internet test has been accepted. Every change is written to the preferences store
// first; the field changes only once the write has succeeded.
#include "core/preferences.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvalin {

inline constexpr int kMaxDeviceNameLength = 64;

// A name as it is kept: trimmed, 1 to 64 characters (UTF-16 code units, as everywhere a
// name is checked); nothing when it does not qualify.
std::optional<QString> validatedName(const QString &name);

// The internet test's service when none is configured.
inline const QString kDefaultInternetServiceUrl = QStringLiteral("https://speed.cloudflare.com");

// "Norvalin on linux".
QString defaultDeviceName();

class SettingsService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("shared by the application root")
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(bool internetTestDisclosureAccepted READ internetTestDisclosureAccepted NOTIFY changed)
    Q_PROPERTY(QString internetServiceUrl READ internetServiceUrl NOTIFY changed)

public:
    static inline const QString kDeviceNameKey = QStringLiteral("device_name");
    static inline const QString kDisclosureKey = QStringLiteral("internet_test_disclosure_ack");
    static inline const QString kInternetServiceKey = QStringLiteral("internet_service_url");
    static inline const QString kInternetCaFileKey = QStringLiteral("internet_ca_file");

    // The store is required (the application uses the INI file under XDG_CONFIG_HOME).
    explicit SettingsService(std::unique_ptr<Preferences> store, QObject *parent = nullptr);
    ~SettingsService() override;

    QString deviceName() const { return m_deviceName; }
    bool internetTestDisclosureAccepted() const { return m_disclosureAccepted; }
    // The internet test's service: its base address (the default unless one is stored)
    // and a PEM bundle trusted beside the system's certificates (empty: none). Kept as
    // text; the internet test checks them before use.
    QString internetServiceUrl() const { return m_internetServiceUrl; }
    QString internetCaFile() const { return m_internetCaFile; }

    // Reads both keys; does not notify. Throws when the store cannot be read (the fields
    // keep their defaults).
    QCoro::Task<void> load();
    // False (and nothing changes) for a name that is empty or longer than 64 characters
    // once trimmed. Throws when the write fails; the field keeps its old value.
    QCoro::Task<bool> setDeviceName(QString name);
    QCoro::Task<void> acceptInternetTestDisclosure();
    QCoro::Task<void> revokeInternetTestDisclosure();
    // An empty url goes back to the default service; an empty caFile trusts the system's
    // certificates only.
    QCoro::Task<void> setInternetService(QString url, QString caFile);

Q_SIGNALS:
    void changed();

private:
    std::unique_ptr<Preferences> m_store;
    QString m_deviceName;
    bool m_disclosureAccepted = false;
    QString m_internetServiceUrl = kDefaultInternetServiceUrl;
    QString m_internetCaFile;
};

} // namespace norvalin
