import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvalin

// A tappable card on the surface colour; Enter or Space activates it when focused. Its
// `text` is not drawn (the content is): it is the name a screen reader gives the card.
// A button underneath, so a screen reader offers to press it (a delegate would be read as
// a list item that can only take the focus).
AbstractButton {
    id: card
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    hoverEnabled: true
    property int radius: 16
    // Drawn with an accent border and tint, as the chosen one of a list.
    property bool selected: false
    padding: 18
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
    Accessible.selectable: selected
    Accessible.selected: selected
    background: Rectangle {
        radius: card.radius
        color: card.down ? Qt.lighter(NorvalinTheme.surface, 1.25)
                         : card.hovered ? Qt.lighter(NorvalinTheme.surface, 1.12)
                         : card.selected ? Qt.tint(NorvalinTheme.surface, Qt.rgba(0.13, 0.83, 0.93, 0.08))
                         : NorvalinTheme.surface
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? NorvalinTheme.primary : NorvalinTheme.outline
        opacity: card.enabled ? 1 : 0.45
        FocusRing { shown: card.visualFocus; cornerRadius: card.radius }
    }
}
