#pragma once
// The notice of the internet test as a dialog over a page: asking for the agreement
// (requestInternetTestConsent) or for reading only (showInternetDisclosureInfo). The dialog
// is InternetDisclosureDialog.qml, opened in the window of the given item.
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class QQuickItem;

namespace norvalin {

class InternetTestConsent;
class SettingsService;

// The token when the agreement is on record; otherwise asks in a dialog that a click
// outside does not close: "I understand" records the agreement and gives the token,
// anything else gives nothing (so does a context without a window).
QCoro::Task<const InternetTestConsent *> requestInternetTestConsent(QPointer<QQuickItem> context,
                                                                    QPointer<SettingsService> settings);
// The notice with one button, "Close". Changes nothing. Returns the dialog (nullptr
// without a window); it deletes itself when closed.
QObject *showInternetDisclosureInfo(QQuickItem *context, const SettingsService *settings);

// The two for QML: InternetDisclosure.showInfo(page, NorvalinApp.settings).
class InternetDisclosure : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE void showInfo(QQuickItem *context, norvalin::SettingsService *settings);
    // Calls callback(granted) once the user has answered (at once when already agreed).
    Q_INVOKABLE void requestConsent(QQuickItem *context, norvalin::SettingsService *settings, QJSValue callback);
};

// Waits for one dialog to close and tells whether the user agreed in it.
class DisclosureDialogWait : public QObject {
    Q_OBJECT
public:
    explicit DisclosureDialogWait(QObject *dialog);
Q_SIGNALS:
    void ended(bool agreed);
private Q_SLOTS:
    void onClosed();
private:
    void end(bool agreed);
    QPointer<QObject> m_dialog;
    bool m_ended = false;
};

} // namespace norvalin
