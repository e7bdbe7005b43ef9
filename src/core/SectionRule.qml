import QtQuick
import QtQuick.Layouts
import Norvalin

// A thin line between two sections of a page.
Rectangle {
    Layout.fillWidth: true
    Layout.topMargin: 8
    Layout.bottomMargin: 8
    height: 1
    color: NorvalinTheme.outline
}
