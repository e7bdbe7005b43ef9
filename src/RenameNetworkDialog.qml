import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// A new name for a stored network: asks for the trimmed name to be stored and closes once it
// is; stays open with the error when the name does not qualify or could not be saved.
NvDialog {
    id: dialog
    objectName: "renameDialog"
    title: qsTr("Rename network")
    modal: true
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 3) : 0
    width: Math.min(parent ? parent.width - 40 : 400, 420)
    padding: 22

    required property SettingsScreenState state
    property string networkId: ""
    property string startLabel: ""
    property string errorText: ""
    signal renamed(string networkId, string label)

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

    function openFor(id: string, label: string) {
        networkId = id
        startLabel = label
        field.text = label
        errorText = ""
        open()
    }
    onOpened: field.forceActiveFocus()

    function save() {
        const error = state.checkLabel(field.text)
        if (error.length > 0) {
            errorText = error
            return
        }
        renamed(networkId, field.text.trim())
    }

    Connections {
        target: dialog.state
        function onRenameFinished(id: string, error: string) {
            if (!dialog.visible || id !== dialog.networkId) return
            if (error.length > 0) dialog.errorText = error
            else dialog.close()
        }
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 6
        NvTextField {
            id: field
            objectName: "renameField"
            Layout.fillWidth: true
            onTextEdited: dialog.errorText = ""
            onAccepted: dialog.save()
        }
        Label {
            objectName: "renameError"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: dialog.errorText.length > 0
            text: dialog.errorText
            font.pixelSize: NorvalinTheme.fontPx(12)
            color: NorvalinTheme.error
        }
    }
    footer: DialogButtonBox {
        background: null
        padding: 14
        Button {
            objectName: "renameCancel"
            text: qsTr("Cancel")
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: dialog.close()
        }
        Button {
            objectName: "renameSave"
            text: qsTr("Save")
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: dialog.save()
        }
    }
}
