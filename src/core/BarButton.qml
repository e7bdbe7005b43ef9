import QtQuick
import QtQuick.Controls

// An icon button of a page's bar or a card's corner. Its accessible name is what a screen
// reader says; pressing it over AT-SPI clicks it, as a mouse or the keyboard would.
ToolButton {
    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled) clicked()
}
