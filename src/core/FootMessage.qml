import QtQuick
import QtQuick.Controls
import Norvalin

// A short message at the foot of a page, gone after its time.
Rectangle {
    id: bar
    property string text: ""
    function show(message: string, durationMs: int) {
        text = message
        timer.interval = durationMs
        timer.restart()
        visible = true
    }
    visible: false
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 16
    width: Math.min(parent ? parent.width - 32 : 400, 560)
    height: label.implicitHeight + 24
    radius: 10
    color: Qt.lighter(NorvalinTheme.surface, 1.5)
    border.width: 1
    border.color: NorvalinTheme.outline
    z: 10
    Label {
        id: label
        objectName: "footMessageText"
        anchors.fill: parent
        anchors.margins: 12
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        text: bar.text
        font.pixelSize: NorvalinTheme.fontPx(14)
        color: NorvalinTheme.onSurface
    }
    Timer {
        id: timer
        onTriggered: bar.visible = false
    }
}
