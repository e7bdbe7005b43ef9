import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The internet test's notice as a dialog: asking ("Not now", "I understand"), which a
// click outside does not close, or for reading only ("Close").
NvDialog {
    id: dialog
    objectName: asking ? "internetConsentDialog" : "internetInfoDialog"
    property bool asking: false
    // Set by "I understand" just before the dialog closes.
    property bool agreed: false
    property string heading
    property var paragraphs: []

    modal: true
    Material.theme: Material.Dark
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    closePolicy: asking ? Popup.CloseOnEscape : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    readonly property real roomWidth: parent ? parent.width : 480
    readonly property real roomHeight: parent ? parent.height : 640
    width: Math.min(roomWidth - 32, 540)
    height: Math.min(implicitHeight, roomHeight - 32)
    x: (roomWidth - width) / 2
    y: (roomHeight - height) / 2
    padding: 22
    topPadding: 8

    background: Rectangle {
        radius: 18
        color: NorvalinTheme.surface
        border.width: 1
        border.color: NorvalinTheme.outline
    }

    header: RowLayout {
        spacing: 12
        Item { implicitWidth: 10 }
        Image {
            cache: false
            Layout.topMargin: 22
            Layout.alignment: Qt.AlignTop
            source: "qrc:/assets/icons/globe.svg"
            sourceSize.width: 26
            sourceSize.height: 26
        }
        Label {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            Layout.topMargin: 22
            Layout.rightMargin: 22
            text: dialog.heading
            wrapMode: Text.WordWrap
            font.pixelSize: NorvalinTheme.fontPx(19)
            font.weight: Font.Bold
            color: NorvalinTheme.onSurface
        }
    }

    contentItem: Flickable { // qmllint disable deferred-property-id
        id: flick
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}
        ColumnLayout {
            id: column
            width: flick.width
            spacing: 12
            Repeater {
                model: dialog.paragraphs
                delegate: Label {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    wrapMode: Text.WordWrap
                    font.pixelSize: NorvalinTheme.fontPx(14)
                    lineHeight: 1.35
                    color: NorvalinTheme.muted
                }
            }
        }
    }

    // The answer that goes on is the one the keyboard starts on.
    onOpened: (asking ? understandButton : closeButton).forceActiveFocus(Qt.TabFocusReason)

    footer: RowLayout {
        spacing: 12
        Item { implicitWidth: 10 }
        NvButton {
            id: closeButton
            objectName: dialog.asking ? "notNowButton" : "closeButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.bottomMargin: 22
            quiet: true
            text: dialog.asking ? qsTr("Not now") : qsTr("Close")
            onClicked: dialog.close()
        }
        NvButton {
            id: understandButton
            objectName: "understandButton"
            visible: dialog.asking
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.bottomMargin: 22
            text: qsTr("I understand")
            onClicked: {
                dialog.agreed = true
                dialog.close()
            }
        }
        Item { implicitWidth: 10 }
    }
}
