import QtQuick
import QtQuick.Controls
import Norvalin

// A text field with the focus ring around it while it has the keyboard focus, as every
// other control of the window has.
TextField {
    id: field
    FocusRing {
        shown: field.activeFocus
        cornerRadius: 4
        // Around the field's whole box, not only its underline.
        z: -1
    }
}
