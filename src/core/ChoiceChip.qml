import QtQuick
import QtQuick.Controls
import Norvalin

// A choice chip: the selected one is drawn in the accent colour with a check.
AbstractButton {
    id: chip
    property bool selected: false
    focusPolicy: Qt.StrongFocus
    implicitHeight: 34
    implicitWidth: row.implicitWidth + 28
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: clicked()

    contentItem: Item { // qmllint disable deferred-property-id
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Image {
                cache: false
                visible: chip.selected
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/assets/icons/check.svg"
                sourceSize.width: 16
                sourceSize.height: 16
            }
            SmallText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font.weight: chip.selected ? Font.DemiBold : Font.Normal
                color: chip.selected ? NorvalinTheme.background : NorvalinTheme.onSurface
            }
        }
    }
    background: Rectangle {
        radius: 10
        color: chip.selected ? NorvalinTheme.primary : chip.hovered ? NorvalinTheme.outline : "transparent"
        border.width: 1
        border.color: chip.selected ? NorvalinTheme.primary : NorvalinTheme.muted
        FocusRing { shown: chip.visualFocus; cornerRadius: 10 }
    }
}
