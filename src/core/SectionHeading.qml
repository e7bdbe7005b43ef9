import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvalin

// The title of a section of a page.
Label {
    Layout.fillWidth: true
    Layout.topMargin: 4
    font.pixelSize: NorvalinTheme.fontPx(17)
    font.weight: Font.DemiBold
    color: NorvalinTheme.onSurface
}
