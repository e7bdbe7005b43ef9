import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvalin

// One figure of a result: the label, then the figure as written (value and unit); read out
// as one element, "Download 412.3 Mbps".
SurfaceCard {
    id: tile
    property string label
    property string text
    Accessible.role: Accessible.StaticText
    //: A result tile read aloud: %1 is its label ("Download"), %2 its figure ("412.3 Mbps").
    Accessible.name: qsTr("%1 %2").arg(label).arg(text)
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    padding: 16
    contentItem: ColumnLayout {
        spacing: 6
        SmallText {
            text: tile.label
            Accessible.ignored: true
            color: NorvalinTheme.muted
        }
        Label {
            Layout.fillWidth: true
            text: tile.text
            Accessible.ignored: true
            elide: Text.ElideRight
            // Narrow tiles shrink the figure before cutting it.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: NorvalinTheme.fontPx(16)
            font.family: "DejaVu Sans Mono"
            font.pixelSize: NorvalinTheme.fontPx(26)
            font.weight: Font.Bold
            color: NorvalinTheme.primary
        }
    }
}
