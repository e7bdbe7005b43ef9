import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// A server typed in by address: checked against its info reply before it is listed.
NvDialog {
    id: dialog
    title: qsTr("Enter IP manually")
    modal: true
    // Centred on the page that opens it; shown above everything in the window's overlay.
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: Math.min(parent ? parent.width - 40 : 400, 420)
    padding: 22
    closePolicy: checking ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    required property ClientScreenState client
    property string errorText: ""
    property bool checking: false
    // The number of the check under way, so that only its answer counts.
    property int pendingCheck: 0

    Material.theme: Material.Dark
    Material.background: NorvalinTheme.surface
    Material.accent: NorvalinTheme.primary
    Material.foreground: NorvalinTheme.onSurface

    background: Rectangle {
        radius: 18
        color: NorvalinTheme.surface
        border.width: 1
        border.color: NorvalinTheme.outline
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0.01, 0.02, 0.05, 0.72) }

    header: Label {
        text: dialog.title
        padding: 22
        bottomPadding: 4
        font.pixelSize: NorvalinTheme.fontPx(19)
        font.weight: Font.DemiBold
        color: NorvalinTheme.onSurface
    }

    onAboutToShow: {
        hostField.text = ""
        portField.text = "52520"
        errorText = ""
        checking = false
    }
    onOpened: hostField.forceActiveFocus()
    onClosed: checking = false

    function submit() {
        if (checking) return
        const error = client.manualAddressError(hostField.text, portField.text)
        if (error.length > 0) {
            errorText = error
            return
        }
        errorText = ""
        checking = true
        pendingCheck = client.addManualAddress(hostField.text, portField.text)
    }

    Connections {
        target: dialog.client
        function onManualAddressChecked(check: int, reachable: bool, failure: string) {
            if (!dialog.visible || !dialog.checking || check !== dialog.pendingCheck) return
            if (reachable) {
                dialog.close()
            } else {
                dialog.checking = false
                dialog.errorText = failure
            }
        }
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 12
        Label {
            text: qsTr("Host or IP")
            font.pixelSize: NorvalinTheme.fontPx(12)
            color: NorvalinTheme.muted
        }
        NvTextField {
            id: hostField
            objectName: "hostField"
            Layout.fillWidth: true
            placeholderText: qsTr("e.g. 192.168.1.20")
            Accessible.name: qsTr("Host or IP")
            enabled: !dialog.checking
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
            onAccepted: dialog.submit()
        }
        Label {
            Layout.topMargin: 4
            text: qsTr("Port")
            font.pixelSize: NorvalinTheme.fontPx(12)
            color: NorvalinTheme.muted
        }
        NvTextField {
            id: portField
            objectName: "portField"
            Layout.fillWidth: true
            Accessible.name: qsTr("Port")
            enabled: !dialog.checking
            inputMethodHints: Qt.ImhDigitsOnly
            onAccepted: dialog.submit()
        }
        SmallText {
            objectName: "manualError"
            visible: dialog.errorText.length > 0
            Layout.fillWidth: true
            text: dialog.errorText
            wrapMode: Text.WordWrap
            color: NorvalinTheme.error
        }
    }

    footer: RowLayout {
        spacing: 12
        // Inside the dialog's rounded box, level with its content.
        Item { Layout.preferredWidth: 10 }
        NvButton {
            objectName: "cancelButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.bottomMargin: 22
            implicitHeight: 46
            quiet: true
            text: qsTr("Cancel")
            enabled: !dialog.checking
            onClicked: dialog.close()
        }
        NvButton {
            id: addButton
            objectName: "addButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.bottomMargin: 22
            implicitHeight: 46
            text: dialog.checking ? "" : qsTr("Add")
            enabled: !dialog.checking
            onClicked: dialog.submit()
            BusyIndicator {
                anchors.centerIn: parent
                width: 28
                height: 28
                running: dialog.checking
                visible: dialog.checking
                Material.accent: NorvalinTheme.primary
            }
        }
        Item { Layout.preferredWidth: 10 }
    }
}
