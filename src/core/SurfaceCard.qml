import QtQuick
import QtQuick.Controls
import Norvalin

// A card that only holds content (not tappable).
Pane {
    id: card
    property int radius: 16
    padding: 18
    background: Rectangle {
        radius: card.radius
        color: NorvalinTheme.surface
        border.width: 1
        border.color: NorvalinTheme.outline
    }
}
