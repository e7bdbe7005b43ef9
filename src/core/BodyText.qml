import QtQuick
import QtQuick.Layouts

// A paragraph under a section heading: a note across the whole column, a little more open.
NoteText {
    Layout.fillWidth: true
    lineHeight: 1.2
}
