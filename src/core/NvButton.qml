import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvalin

// The full-width action of a page, in the accent colour; Enter activates it when focused.
// `quiet` draws it as an outlined secondary action.
Button {
    id: button
    property bool quiet: false
    font.pixelSize: NorvalinTheme.fontPx(15)
    font.weight: Font.DemiBold
    implicitHeight: 52
    focusPolicy: Qt.StrongFocus
    icon.width: 20
    icon.height: 20
    icon.color: contentColor
    readonly property color contentColor: !enabled ? NorvalinTheme.muted
                                          : quiet ? NorvalinTheme.primary : NorvalinTheme.background
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Image {
                cache: false
                anchors.verticalCenter: parent.verticalCenter
                visible: String(button.icon.source) !== ""
                source: button.icon.source
                sourceSize.width: button.icon.width
                sourceSize.height: button.icon.height
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.contentColor
            }
        }
    }
    background: Rectangle {
        radius: 12
        color: button.quiet ? "transparent"
             : !button.enabled ? NorvalinTheme.outline
             : button.down ? Qt.darker(NorvalinTheme.primary, 1.2)
             : button.hovered ? Qt.lighter(NorvalinTheme.primary, 1.1) : NorvalinTheme.primary
        border.width: button.quiet ? 2 : 0
        border.color: button.enabled ? NorvalinTheme.primary : NorvalinTheme.outline
        FocusRing { shown: button.visualFocus; cornerRadius: 12 }
    }
}
