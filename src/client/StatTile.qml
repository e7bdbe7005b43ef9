import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvalin

// One figure of a result: the label, then the figure as written (value and unit).
SurfaceCard {
    id: tile
    property string label
    property string text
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
            text: tile.text
            elide: Text.ElideRight
            // Narrow tiles shrink the figure before cutting it.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 16
            font.family: "DejaVu Sans Mono"
            font.pixelSize: 26
            font.weight: Font.Bold
            color: NorvalinTheme.primary
        }
    }
}
