import QtQuick
import QtQuick.Controls

// A dialog that holds the keyboard focus while it is open and gives it back, on close, to
// the control that had it before.
Dialog {
    focus: true
    property Item returnFocus: null
    onAboutToShow: returnFocus = ApplicationWindow.window ? ApplicationWindow.window.activeFocusItem : null
    onClosed: {
        if (returnFocus) returnFocus.forceActiveFocus(Qt.TabFocusReason)
        returnFocus = null
    }
}
