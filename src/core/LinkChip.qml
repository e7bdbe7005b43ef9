import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvalin

// How one device is attached: an icon for the kind, an optional label, the summary and,
// when not compact, the link's remark. Read out as one element.
Item {
    id: chip
    property linkView link
    property string label
    property bool compact: false

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 2 * (compact ? 2 : 6)

    Accessible.role: Accessible.StaticText
    Accessible.name: link.accessibleName(label)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: chip.compact ? 2 : 6
        anchors.bottomMargin: chip.compact ? 2 : 6
        spacing: 8
        Image {
            cache: false
            Layout.alignment: Qt.AlignVCenter
            source: chip.link.icon
            sourceSize.width: chip.compact ? 14 : 16
            sourceSize.height: chip.compact ? 14 : 16
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Label {
                visible: chip.label.length > 0
                Layout.fillWidth: true
                text: chip.label
                elide: Text.ElideRight
                font.pixelSize: NorvalinTheme.fontPx(11)
                color: NorvalinTheme.muted
                Accessible.ignored: true
            }
            Label {
                Layout.fillWidth: true
                text: chip.link.summary
                elide: Text.ElideRight
                font.pixelSize: NorvalinTheme.fontPx(chip.compact ? 12 : 14)
                color: NorvalinTheme.onSurface
                Accessible.ignored: true
            }
            Label {
                visible: !chip.compact && chip.link.remark.length > 0
                Layout.fillWidth: true
                text: chip.link.remark
                wrapMode: Text.WordWrap
                font.pixelSize: NorvalinTheme.fontPx(11)
                font.italic: true
                color: NorvalinTheme.muted
                Accessible.ignored: true
            }
        }
    }
}
