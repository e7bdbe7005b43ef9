import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvalin

// One figure of a result: the label, then the value with one decimal and its unit.
SurfaceCard {
    id: tile
    property string label
    property double value
    property string unit
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    padding: 16
    contentItem: ColumnLayout {
        spacing: 6
        Label {
            text: tile.label
            font.pixelSize: 13
            color: NorvalinTheme.muted
        }
        Label {
            Layout.fillWidth: true
            text: ClientScreenText.tile(tile.value, tile.unit)
            elide: Text.ElideRight
            font.family: "DejaVu Sans Mono"
            font.pixelSize: 26
            font.weight: Font.Bold
            color: NorvalinTheme.primary
        }
    }
}
