import QtQuick
import Norvalin

// The ring drawn just outside a control while it has the keyboard focus: put it in the
// control's background with `shown` bound to the control's visualFocus and `cornerRadius`
// to the background's radius. When it appears the nearest Flickable above scrolls the
// control into view, so the focus never moves to something out of sight.
Rectangle {
    id: ring
    property bool shown: false
    property real cornerRadius: 0
    property int gap: 3
    anchors.fill: parent
    anchors.margins: -gap
    radius: cornerRadius > 0 ? cornerRadius + gap : 0
    color: "transparent"
    border.width: 2
    border.color: NorvalinTheme.focusRing
    visible: shown
    onShownChanged: if (shown) reveal()

    function reveal() {
        for (let p = parent; p; p = p.parent) {
            if (!(p instanceof Flickable)) continue
            const flick = p
            const top = ring.mapToItem(flick.contentItem, 0, 0).y - 8
            const bottom = top + ring.height + 16
            const lowest = Math.max(flick.originY, flick.originY + flick.contentHeight - flick.height)
            if (top < flick.contentY) flick.contentY = Math.max(flick.originY, top)
            else if (bottom > flick.contentY + flick.height) flick.contentY = Math.min(lowest, bottom - flick.height)
            return
        }
    }
}
