import QtQuick
import Norvalin

// A small wrapped note in the secondary text colour.
SmallText {
    wrapMode: Text.WordWrap
    lineHeight: 1.15
    color: NorvalinTheme.muted
}
