import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvalin

// One tool on the home page: icon, title on one line (smaller rather than cut in a narrow
// tile), subtitle on up to two.
NvCard {
    id: tile
    property url iconSource
    property string title
    property string subtitle
    padding: 14
    radius: 14
    text: title
    Accessible.description: subtitle
    contentItem: ColumnLayout {
        spacing: 6
        Image {
            cache: false
            source: tile.iconSource
            sourceSize.width: 26
            sourceSize.height: 26
            opacity: tile.enabled ? 1 : 0.5
        }
        Item { Layout.fillHeight: true }
        Label {
            Layout.fillWidth: true
            text: tile.title
            elide: Text.ElideRight
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: NorvalinTheme.fontPx(12)
            font.pixelSize: NorvalinTheme.fontPx(15)
            font.weight: Font.DemiBold
            color: tile.enabled ? NorvalinTheme.onSurface : NorvalinTheme.muted
        }
        Label {
            Layout.fillWidth: true
            text: tile.subtitle
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: NorvalinTheme.fontPx(12)
            color: NorvalinTheme.muted
        }
    }
}
