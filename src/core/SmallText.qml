import QtQuick
import QtQuick.Controls
import Norvalin

// The small text size of the pages: captions, notes, secondary lines.
Label {
    font.pixelSize: NorvalinTheme.fontPx(13)
}
