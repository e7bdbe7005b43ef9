#pragma once
// The system clipboard, reachable only while a window system is up.
#include <QString>

namespace norvalin {

// Puts text on the clipboard as plain text. Throws a norvalin::Error when there is no
// clipboard (no QGuiApplication, as in the headless command line).
void setClipboardText(const QString &text);

} // namespace norvalin
