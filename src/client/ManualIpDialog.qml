import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// A server typed in by address: checked against its info reply before it is listed.
Dialog {
    id: dialog
    title: "Enter IP manually"
    modal: true
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: Math.min(parent ? parent.width - 40 : 400, 420)
    padding: 22
    closePolicy: checking ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    property var controller
    property string errorText: ""
    property bool checking: false
    // The address being checked, so that only its answer counts.
    property string pendingHost: ""
    property int pendingPort: 0

    Material.background: NorvalinTheme.surface
    Material.accent: NorvalinTheme.primary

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
        const check = ClientScreenText.checkManualAddress(hostField.text, portField.text)
        if (!check.ok) {
            errorText = check.error
            return
        }
        errorText = ""
        checking = true
        pendingHost = check.host
        pendingPort = check.port
        controller.addManualServer(check.host, check.port)
    }

    Connections {
        target: dialog.controller
        ignoreUnknownSignals: true
        function onManualServerChecked(host, port, reachable) {
            if (!dialog.visible || !dialog.checking || host !== dialog.pendingHost || port !== dialog.pendingPort) return
            if (reachable) {
                dialog.close()
            } else {
                dialog.checking = false
                dialog.errorText = ClientScreenText.manualFailure(host, port)
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            text: "Host or IP"
            font.pixelSize: 12
            color: NorvalinTheme.muted
        }
        TextField {
            id: hostField
            objectName: "hostField"
            Layout.fillWidth: true
            placeholderText: "192.168.1.20"
            Accessible.name: "Host or IP"
            enabled: !dialog.checking
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
            onAccepted: dialog.submit()
        }
        Label {
            Layout.topMargin: 4
            text: "Port"
            font.pixelSize: 12
            color: NorvalinTheme.muted
        }
        TextField {
            id: portField
            objectName: "portField"
            Layout.fillWidth: true
            Accessible.name: "Port"
            enabled: !dialog.checking
            inputMethodHints: Qt.ImhDigitsOnly
            onAccepted: dialog.submit()
        }
        Label {
            objectName: "manualError"
            visible: dialog.errorText.length > 0
            Layout.fillWidth: true
            text: dialog.errorText
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: NorvalinTheme.error
        }
    }

    footer: DialogButtonBox {
        padding: 14
        background: Rectangle { color: "transparent" }
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            enabled: !dialog.checking
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            id: addButton
            objectName: "addButton"
            text: dialog.checking ? "" : "Add"
            flat: true
            enabled: !dialog.checking
            Material.foreground: NorvalinTheme.primary
            BusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                running: dialog.checking
                visible: dialog.checking
            }
            // Submitting checks first; the dialog closes only when the server answered.
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: dialog.submit()
        }
    }
}
