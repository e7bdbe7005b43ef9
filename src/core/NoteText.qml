import QtQuick
import QtQuick.Controls
import Norvalin

// A small wrapped note in the secondary text colour.
Label {
    wrapMode: Text.WordWrap
    font.pixelSize: NorvalinTheme.fontPx(13)
    lineHeight: 1.15
    color: NorvalinTheme.muted
}
