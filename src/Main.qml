import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    title: "Norvalin"
    width: 480
    height: 820
    minimumWidth: 360
    minimumHeight: 600
    visible: true
    Material.theme: Material.Dark

    Label {
        anchors.centerIn: parent
        text: "Norvalin"
        font.pixelSize: 28
    }
}
