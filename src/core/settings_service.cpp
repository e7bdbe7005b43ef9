#include "core/settings_service.h"

#include "core/logging.h"

namespace norvalin {

std::optional<QString> validatedName(const QString &name)
{
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxDeviceNameLength) return std::nullopt;
    return trimmed;
}

QString defaultDeviceName()
{
    return QStringLiteral("Norvalin on linux");
}

SettingsService::SettingsService(std::unique_ptr<Preferences> store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_deviceName(defaultDeviceName())
{
}

SettingsService::~SettingsService() = default;

QCoro::Task<void> SettingsService::load()
{
    m_store->reload();
    if (const auto stored = m_store->value(kDeviceNameKey)) {
        // A hand-edited file may hold anything; a name that would be refused by
        // setDeviceName is not taken either.
        if (const auto name = validatedName(stored->toString())) {
            m_deviceName = *name;
        } else {
            qCWarning(lcCore).noquote() << "SettingsService: stored device name ignored, it is not 1 to 64 characters";
        }
    }
    m_disclosureAccepted = m_store->value(kDisclosureKey).value_or(QVariant(false)).toBool();
    const QString url = m_store->value(kInternetServiceKey).value_or(QVariant()).toString().trimmed();
    m_internetServiceUrl = url.isEmpty() ? kDefaultInternetServiceUrl : url;
    m_internetCaFile = m_store->value(kInternetCaFileKey).value_or(QVariant()).toString().trimmed();
    co_return;
}

QCoro::Task<bool> SettingsService::setDeviceName(QString name)
{
    const auto trimmed = validatedName(name);
    if (!trimmed) co_return false;
    m_store->setValue(kDeviceNameKey, *trimmed);
    if (m_deviceName != *trimmed) {
        m_deviceName = *trimmed;
        Q_EMIT changed();
    }
    co_return true;
}

QCoro::Task<void> SettingsService::acceptInternetTestDisclosure()
{
    if (m_disclosureAccepted) co_return;
    m_store->setValue(kDisclosureKey, true);
    m_disclosureAccepted = true;
    Q_EMIT changed();
}

QCoro::Task<void> SettingsService::revokeInternetTestDisclosure()
{
    if (!m_disclosureAccepted) co_return;
    m_store->remove(kDisclosureKey);
    m_disclosureAccepted = false;
    Q_EMIT changed();
}

QCoro::Task<void> SettingsService::setInternetService(QString url, QString caFile)
{
    url = url.trimmed();
    caFile = caFile.trimmed();
    if (url.isEmpty()) {
        m_store->remove(kInternetServiceKey);
    } else {
        m_store->setValue(kInternetServiceKey, url);
    }
    if (caFile.isEmpty()) {
        m_store->remove(kInternetCaFileKey);
    } else {
        m_store->setValue(kInternetCaFileKey, caFile);
    }
    const QString effective = url.isEmpty() ? kDefaultInternetServiceUrl : url;
    if (effective != m_internetServiceUrl || caFile != m_internetCaFile) {
        m_internetServiceUrl = effective;
        m_internetCaFile = caFile;
        Q_EMIT changed();
    }
    co_return;
}

} // namespace norvalin
