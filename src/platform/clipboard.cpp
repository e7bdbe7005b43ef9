#include "platform/clipboard.h"

#include "core/errors.h"

#include <QClipboard>
#include <QGuiApplication>

namespace norvalin {

void setClipboardText(const QString &text)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) {
        throw Error::state(QStringLiteral("no clipboard without a window system"));
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        throw Error::state(QStringLiteral("the system clipboard is not available"));
    }
    clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace norvalin
