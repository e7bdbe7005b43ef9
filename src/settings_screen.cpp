#include "settings_screen.h"

#include "core/detached.h"
#include "core/friendly_errors.h"
#include "core/logging.h"
#include "internet/internet_consent.h"
#include "internet/internet_service.h"
#include "platform/network_facts.h"
#include "tools/ping/ping_screen.h"

#include <QCoreApplication>

namespace norvalin {

QString networkLabelError(const QString &label)
{
    return validatedName(label) ? QString() : QCoreApplication::translate("SettingsScreen", "Label must be 1-64 characters.");
}

// ---- SettingsScreenState

SettingsScreenState::SettingsScreenState(QObject *parent)
    : QObject(parent)
    , networkIdentity([] { return currentNetworkIdentity(); })
{
}

SettingsScreenState::~SettingsScreenState() = default;

void SettingsScreenState::setSettings(SettingsService *settings)
{
    if (settings == m_settings) return;
    QObject::disconnect(m_settingsConnection);
    m_settings = settings;
    // The agreement's section follows the stored agreement.
    if (settings) m_settingsConnection = connect(settings, &SettingsService::changed, this, &SettingsScreenState::changed);
    Q_EMIT changed();
}

void SettingsScreenState::setStore(HistoryStore *store)
{
    if (store == m_store) return;
    m_store = store;
    Q_EMIT changed();
    if (store) startDetached(loadNetworks(), QStringLiteral("SettingsScreenState: networks load"));
}

QString SettingsScreenState::currentLabel() const
{
    if (!m_currentNetwork) return {};
    for (const auto &[id, label] : m_labels.rows()) {
        if (id == *m_currentNetwork) return label;
    }
    return {};
}

bool SettingsScreenState::agreed() const { return m_settings && m_settings->internetTestDisclosureAccepted(); }

QString SettingsScreenState::agreementText() const
{
    return agreed() ? QCoreApplication::translate("SettingsScreen",
                                                  "You have agreed that the internet speed test may contact Cloudflare. "
                                                  "Norvalin's speed tests still run only between your own devices on "
                                                  "your local network, and are unaffected by this.")
                    : QCoreApplication::translate("SettingsScreen",
                                                  "You have not agreed to this, so the internet speed test will not run "
                                                  "and nothing is sent to Cloudflare. Every other Norvalin tool works "
                                                  "without it.");
}

QString SettingsScreenState::pingException() const
{
    //: %1 is an IP address. "Start" is the Ping Monitor's button.
    return QCoreApplication::translate("SettingsScreen",
                                       "One exception: the Ping Monitor probes whichever address you point it at, "
                                       "which can be outside your network — it starts out suggesting Cloudflare's %1. "
                                       "It sends nothing until you press Start, and the address is always shown "
                                       "before you do.")
        .arg(QString::fromLatin1(kPingStartHost));
}

QString SettingsScreenState::noticeTitle() const { return internetNoticeTitle(); }

QStringList SettingsScreenState::noticeParagraphs() const
{
    return internetNoticeParagraphs(internetNoticeHost(m_settings));
}

QString SettingsScreenState::serviceUrl() const { return m_settings ? m_settings->internetServiceUrl() : QString(); }

QString SettingsScreenState::serviceCaFile() const { return m_settings ? m_settings->internetCaFile() : QString(); }

void SettingsScreenState::saveService(const QString &url, const QString &caFile)
{
    const InternetServiceCheck check = checkInternetService(url, caFile);
    if (!check.service) {
        m_serviceSaved.clear();
        m_serviceError = check.message;
        Q_EMIT changed();
        return;
    }
    startDetached(storeService(check.service->baseUrl, check.service->extraCaFile),
                  QStringLiteral("SettingsScreenState: service change"));
}

void SettingsScreenState::useDefaultService()
{
    startDetached(storeService(QString(), QString()), QStringLiteral("SettingsScreenState: service reset"));
}

void SettingsScreenState::serviceEdited()
{
    if (m_serviceSaved.isEmpty() && m_serviceError.isEmpty()) return;
    m_serviceSaved.clear();
    m_serviceError.clear();
    Q_EMIT changed();
}

QCoro::Task<void> SettingsScreenState::storeService(QString url, QString caFile)
{
    QPointer<SettingsScreenState> self = this;
    QPointer<SettingsService> settings = m_settings;
    if (!settings) co_return;
    QString failure;
    try {
        co_await settings->setInternetService(url, caFile);
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "SettingsScreen: service write failed:" << e.what();
        //: %1 is the sentence saying why saving failed.
        failure = QCoreApplication::translate("SettingsScreen", "%1 The service is unchanged.").arg(savingFailedMessage(e));
    }
    if (!self) co_return;
    self->m_serviceError = failure;
    //: %1 is the host of the internet test's service, as the notice names it.
    self->m_serviceSaved = failure.isEmpty() ? QCoreApplication::translate("SettingsScreen", "Saved. The notice now names %1.")
                                                   .arg(internetNoticeHost(settings))
                                             : QString();
    Q_EMIT self->changed();
}

QString SettingsScreenState::versionLine() const
{
    //: %1 is the version number; the protocol version stays "v1".
    return QCoreApplication::translate("AboutScreen", "Norvalin %1 • protocol v1").arg(QStringLiteral(NORVALIN_VERSION));
}

QString SettingsScreenState::privacyLine() const { return QStringLiteral("https://norvalin.org/privacy"); }

QString SettingsScreenState::deviceName() const { return m_settings ? m_settings->deviceName() : QString(); }

void SettingsScreenState::saveName(const QString &text) { startDetached(saveNameNow(text), QStringLiteral("SettingsScreenState: name save")); }

QCoro::Task<void> SettingsScreenState::saveNameNow(QString text)
{
    QPointer<SettingsScreenState> self = this;
    QPointer<SettingsService> settings = m_settings;
    if (!settings) co_return;
    const QString before = settings->deviceName();
    bool accepted = false;
    QString failure;
    try {
        accepted = co_await settings->setDeviceName(text);
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "SettingsScreen: device name write failed:" << e.what();
        //: %1 is the sentence saying why saving failed, %2 the device name kept.
        failure = QCoreApplication::translate("SettingsScreen", "%1 The name is still \"%2\".").arg(savingFailedMessage(e), before);
    }
    if (!self) co_return;
    self->m_nameSaved = accepted;
    if (!failure.isEmpty()) {
        self->m_nameError = failure;
    } else {
        self->m_nameError = accepted ? QString() : QCoreApplication::translate("SettingsScreen", "Name must be 1-64 characters.");
    }
    Q_EMIT self->changed();
}

void SettingsScreenState::nameEdited()
{
    if (!m_nameSaved && m_nameError.isEmpty()) return;
    m_nameSaved = false;
    m_nameError.clear();
    Q_EMIT changed();
}

QCoro::Task<void> SettingsScreenState::refreshLabels()
{
    QPointer<SettingsScreenState> self = this;
    QPointer<HistoryStore> store = m_store;
    if (!store) co_return;
    NetworkLabelMap rows;
    try {
        rows = co_await store->labels().all();
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "SettingsScreen: network names read failed:" << e.what();
        rows.clear(); // shown as none
    }
    if (self) self->m_labels.update(std::move(rows));
}

QCoro::Task<void> SettingsScreenState::loadNetworks()
{
    QPointer<SettingsScreenState> self = this;
    co_await refreshLabels();
    if (!self) co_return;
    std::optional<QString> current;
    try {
        NetworkIdentitySource source = networkIdentity;
        current = co_await source();
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "SettingsScreen: network identity failed:" << e.what();
        current.reset();
    }
    if (!self) co_return;
    self->m_currentNetwork = current;
    self->m_networksLoading = false;
    Q_EMIT self->changed();
    if (!self->currentLabel().isEmpty()) Q_EMIT self->labelFieldReset(self->currentLabel());
}

void SettingsScreenState::saveLabel(const QString &text) { startDetached(saveLabelNow(text), QStringLiteral("SettingsScreenState: label save")); }

QCoro::Task<void> SettingsScreenState::saveLabelNow(QString text)
{
    QPointer<SettingsScreenState> self = this;
    QPointer<HistoryStore> store = m_store;
    if (!store || !m_currentNetwork) co_return;
    const std::optional<QString> label = validatedName(text);
    if (!label) {
        m_labelSaved = false;
        m_labelError = networkLabelError(text);
        Q_EMIT changed();
        co_return;
    }
    QString failure;
    try {
        co_await store->labels().setLabel(*m_currentNetwork, *label);
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "SettingsScreen: network name write failed:" << e.what();
        //: %1 is the sentence saying why saving failed.
        failure = QCoreApplication::translate("SettingsScreen", "%1 The network's name is unchanged.").arg(savingFailedMessage(e));
    }
    if (!self) co_return;
    co_await self->refreshLabels();
    if (!self) co_return;
    self->m_labelSaved = failure.isEmpty();
    self->m_labelError = failure;
    Q_EMIT self->changed();
}

void SettingsScreenState::labelEdited()
{
    if (!m_labelSaved && m_labelError.isEmpty()) return;
    m_labelSaved = false;
    m_labelError.clear();
    Q_EMIT changed();
}

void SettingsScreenState::renameLabel(const QString &networkId, const QString &label) {
    startDetached(renameLabelNow(networkId, label), QStringLiteral("SettingsScreenState: label rename"));
}

QCoro::Task<void> SettingsScreenState::renameLabelNow(QString networkId, QString label)
{
    QPointer<SettingsScreenState> self = this;
    QPointer<HistoryStore> store = m_store;
    const std::optional<QString> kept = validatedName(label);
    if (!kept) {
        Q_EMIT renameFinished(networkId, networkLabelError(label));
        co_return;
    }
    if (!store) co_return;
    QString failure;
    try {
        co_await store->labels().setLabel(networkId, *kept);
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "SettingsScreen: network rename failed:" << e.what();
        failure = savingFailedMessage(e);
    }
    if (!self) co_return;
    co_await self->refreshLabels();
    if (!self) co_return;
    Q_EMIT self->renameFinished(networkId, failure);
    if (failure.isEmpty() && self->m_currentNetwork == networkId) Q_EMIT self->labelFieldReset(*kept);
}

void SettingsScreenState::deleteLabel(const QString &networkId) {
    startDetached(deleteLabelNow(networkId), QStringLiteral("SettingsScreenState: label delete"));
}

QCoro::Task<void> SettingsScreenState::deleteLabelNow(QString networkId)
{
    QPointer<SettingsScreenState> self = this;
    QPointer<HistoryStore> store = m_store;
    if (!store) co_return;
    QString failure;
    try {
        co_await store->labels().remove(networkId);
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "SettingsScreen: network name delete failed:" << e.what();
        //: %1 is the sentence saying why deleting failed.
        failure = QCoreApplication::translate("SettingsScreen", "%1 The name was kept.").arg(savingFailedMessage(e));
    }
    if (!self) co_return;
    co_await self->refreshLabels();
    if (!self) co_return;
    if (self->m_labelsError != failure) {
        self->m_labelsError = failure;
        Q_EMIT self->changed();
    }
    if (failure.isEmpty() && self->m_currentNetwork == networkId) Q_EMIT self->labelFieldReset(QString());
}

void SettingsScreenState::withdraw() { startDetached(withdrawNow(), QStringLiteral("SettingsScreenState: consent withdrawal")); }

QCoro::Task<void> SettingsScreenState::withdrawNow()
{
    QPointer<SettingsScreenState> self = this;
    QPointer<SettingsService> settings = m_settings;
    if (!settings) co_return;
    QString failure;
    try {
        co_await settings->revokeInternetTestDisclosure();
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "SettingsScreen: withdrawal failed:" << e.what();
        //: %1 is the sentence saying why saving failed.
        failure = QCoreApplication::translate("SettingsScreen", "%1 The agreement is still on record.").arg(savingFailedMessage(e));
    }
    if (!self) co_return;
    self->m_withdrawn = failure.isEmpty();
    self->m_withdrawError = failure;
    Q_EMIT self->changed();
}

} // namespace norvalin
