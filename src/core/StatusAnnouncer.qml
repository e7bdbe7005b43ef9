import QtQuick

// Tells a screen reader what just happened without moving the keyboard focus: an item
// that draws nothing, whose accessible name is the message. Each message hides and shows
// it again, which assistive technologies read out as a new status (or, when `urgent`, an
// alert): a finished test, an error, a monitoring alert.
Item {
    id: announcer
    property string message: ""
    property bool urgent: false
    function say(text: string, isUrgent: bool) {
        visible = false
        message = text
        urgent = isUrgent
        reshow.restart()
    }
    visible: false
    width: 1
    height: 1
    Accessible.role: urgent ? Accessible.AlertMessage : Accessible.StatusBar
    Accessible.name: message
    Timer {
        id: reshow
        interval: 50
        onTriggered: announcer.visible = announcer.message.length > 0
    }
}
