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

    // A label longer than the button wraps onto a second line (and the button grows)
    // instead of running past its edges.
    implicitHeight: Math.max(52, contentItem.implicitHeight + 16)
    contentItem: Item { // qmllint disable deferred-property-id
        id: content
        readonly property real iconRoom: iconImage.visible ? button.icon.width + row.spacing : 0
        implicitWidth: iconRoom + label.implicitWidth
        implicitHeight: Math.max(label.height, iconImage.visible ? button.icon.height : 0)
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Image {
                id: iconImage
                cache: false
                anchors.verticalCenter: parent.verticalCenter
                visible: String(button.icon.source) !== ""
                source: button.icon.source
                sourceSize.width: button.icon.width
                sourceSize.height: button.icon.height
            }
            Label {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, button.availableWidth - content.iconRoom))
                text: button.text
                font: button.font
                color: button.contentColor
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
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
