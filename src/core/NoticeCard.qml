import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvalin

// A card that explains a situation: an icon beside a title and a paragraph.
Pane {
    id: card
    property url icon
    property string title
    property string body
    padding: 16
    Accessible.role: Accessible.StaticText
    //: A notice read aloud: %1 is its title, %2 its text.
    Accessible.name: qsTr("%1. %2").arg(title).arg(body)
    background: Rectangle {
        radius: 16
        color: NorvalinTheme.surface
        border.width: 1
        border.color: NorvalinTheme.outline
    }
    contentItem: RowLayout {
        spacing: 14
        Image {
            cache: false
            Layout.alignment: Qt.AlignTop
            visible: String(card.icon) !== ""
            source: card.icon
            sourceSize.width: 22
            sourceSize.height: 22
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                Layout.fillWidth: true
                text: card.title
                wrapMode: Text.WordWrap
                font.pixelSize: NorvalinTheme.fontPx(15)
                font.weight: Font.DemiBold
                color: NorvalinTheme.onSurface
            }
            SmallText {
                Layout.fillWidth: true
                text: card.body
                wrapMode: Text.WordWrap
                lineHeight: 1.4
                color: NorvalinTheme.muted
            }
        }
    }
}
