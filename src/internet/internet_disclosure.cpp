#include "internet/internet_disclosure.h"

#include "core/detached.h"
#include "core/logging.h"
#include "core/settings_service.h"
#include "internet/internet_consent.h"
#include "internet/internet_service.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace norvalin {

namespace {

// The dialog, open over the window of context; nullptr without one.
QObject *openDialog(QQuickItem *context, const SettingsService *settings, bool asking)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine || !context->window()) return nullptr;
    QQuickItem *host = context->window()->contentItem();
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Norvalin/internet/InternetDisclosureDialog.qml")));
    QObject *dialog = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(host)},
         {QStringLiteral("asking"), asking},
         {QStringLiteral("heading"), internetNoticeTitle()},
         {QStringLiteral("paragraphs"), internetNoticeParagraphs(internetNoticeHost(settings))}},
        qmlContext(context));
    if (!dialog) {
        qCWarning(lcInternet).noquote() << "InternetDisclosure: opening the notice failed:" << component.errorString();
        return nullptr;
    }
    dialog->setParent(host);
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

} // namespace

DisclosureDialogWait::DisclosureDialogWait(QObject *dialog) : m_dialog(dialog)
{
    connect(dialog, SIGNAL(closed()), this, SLOT(onClosed()));
    connect(dialog, &QObject::destroyed, this, [this] { end(false); });
}

void DisclosureDialogWait::onClosed()
{
    const bool agreed = m_dialog && m_dialog->property("agreed").toBool();
    if (m_dialog) m_dialog->deleteLater();
    end(agreed);
}

void DisclosureDialogWait::end(bool agreed)
{
    if (m_ended) return;
    m_ended = true;
    Q_EMIT ended(agreed);
}

QCoro::Task<const InternetTestConsent *> requestInternetTestConsent(QPointer<QQuickItem> context,
                                                                    QPointer<SettingsService> settings)
{
    if (!settings) co_return nullptr;
    if (const InternetTestConsent *token = InternetTestConsent::granted(*settings)) co_return token;
    QObject *dialog = openDialog(context, settings, true);
    if (!dialog) co_return nullptr;
    auto wait = std::make_unique<DisclosureDialogWait>(dialog);
    const bool agreed = co_await qCoro(wait.get(), &DisclosureDialogWait::ended);
    if (!agreed || !settings) co_return nullptr;
    co_await settings->acceptInternetTestDisclosure();
    co_return settings ? InternetTestConsent::granted(*settings) : nullptr;
}

QObject *showInternetDisclosureInfo(QQuickItem *context, const SettingsService *settings)
{
    QObject *dialog = openDialog(context, settings, false);
    if (dialog) QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
    return dialog;
}

void InternetDisclosure::showInfo(QQuickItem *context, SettingsService *settings)
{
    showInternetDisclosureInfo(context, settings);
}

namespace {
QCoro::Task<void> answer(QPointer<QQuickItem> context, QPointer<SettingsService> settings, QJSValue callback)
{
    const InternetTestConsent *token = co_await requestInternetTestConsent(context, settings);
    const bool granted = token != nullptr;
    if (context && callback.isCallable()) callback.call({QJSValue(granted)});
}
} // namespace

void InternetDisclosure::requestConsent(QQuickItem *context, SettingsService *settings, QJSValue callback)
{
    startDetached(answer(context, settings, std::move(callback)), QStringLiteral("InternetDisclosure: notice")); // runs on by itself until the user answers
}

} // namespace norvalin
