import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The scrolling body of a page: one column, centred, at most `maxWidth` wide and 20 px in from
// each side, that scrolls when it is taller than the page. The items written inside go into the
// column.
Flickable {
    id: flick
    default property alias content: column.data
    property alias spacing: column.spacing
    // The room above the column; below it is what is left of 40.
    property real topRoom: 8
    property real maxWidth: 640
    readonly property alias columnWidth: column.width

    anchors.fill: parent
    contentHeight: column.implicitHeight + 40
    clip: true
    ScrollIndicator.vertical: ScrollIndicator {}

    ColumnLayout {
        id: column
        y: flick.topRoom
        width: Math.min(flick.width - 40, flick.maxWidth)
        x: (flick.width - width) / 2
    }
}
