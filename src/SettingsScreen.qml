import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The device name, the names of networks, the internet test's agreement and service, and the version.
ScreenPage {
    id: page
    title: qsTr("Settings")
    objectName: "settingsScreen"

    required property SettingsScreenState settings
    signal openAbout()

    Component.onCompleted: {
        nameField.text = settings.deviceName()
        serviceField.text = settings.serviceUrl
        caFileField.text = settings.serviceCaFile
        // The names may have loaded before the page was made.
        if (!settings.networksLoading) labelField.text = settings.currentLabel
    }
    Connections {
        target: page.settings
        function onLabelFieldReset(text: string) { labelField.text = text }
    }

    PageBody {
        id: flick
        topRoom: 12
        spacing: 10

        // Device name.
        SmallText { text: qsTr("Device name"); color: NorvalinTheme.muted }
        NvTextField {
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            Accessible.name: qsTr("Device name")
            Accessible.description: page.settings.nameError
            onTextEdited: page.settings.nameEdited()
            onAccepted: page.settings.saveName(text)
        }
        Label {
            objectName: "nameError"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: page.settings.nameError.length > 0
            text: page.settings.nameError
            font.pixelSize: NorvalinTheme.fontPx(12)
            color: NorvalinTheme.error
        }
        BodyText {
            //: %1 is the server's address for its own description, "/api/info"; it stays as it is.
            text: qsTr("Takes effect the next time you start the server -- it updates the name broadcast over mDNS and shown in %1.").arg("/api/info")
        }
        NvButton {
            objectName: "saveNameButton"
            Layout.fillWidth: true
            text: qsTr("Save")
            Accessible.name: qsTr("Save device name")
            onClicked: page.settings.saveName(nameField.text)
        }
        SmallText {
            objectName: "nameSaved"
            visible: page.settings.nameSaved
            text: qsTr("Saved.")
            color: NorvalinTheme.success
        }

        SectionRule {}

        // Network names.
        SectionHeading { text: qsTr("Network names") }
        BodyText {
            text: qsTr("Give the network you're on right now a name. Renaming it corrects every past result shown for it, not just new ones.")
        }
        RowLayout {
            visible: page.settings.networksLoading
            spacing: 10
            BusyIndicator {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                running: parent.visible
                Accessible.name: qsTr("Checking your current network")
            }
            BodyText { text: qsTr("Checking your current network…") }
        }
        BodyText {
            objectName: "noNetwork"
            visible: !page.settings.networksLoading && page.settings.currentNetwork.length === 0
            text: qsTr("Not connected to a network we can identify right now.")
        }
        ColumnLayout {
            visible: !page.settings.networksLoading && page.settings.currentNetwork.length > 0
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "currentNetwork"
                text: qsTr("Current network: %1").arg(page.settings.currentNetwork)
                font.family: "monospace"
                font.pixelSize: NorvalinTheme.fontPx(12)
                color: NorvalinTheme.onSurface
            }
            NvTextField {
                id: labelField
                objectName: "labelField"
                Layout.fillWidth: true
                Accessible.name: qsTr("Name of the current network")
                Accessible.description: page.settings.labelError
                placeholderText: qsTr("e.g. Home - Living Room")
                onTextEdited: page.settings.labelEdited()
                onAccepted: page.settings.saveLabel(text)
            }
            Label {
                objectName: "labelError"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                visible: page.settings.labelError.length > 0
                text: page.settings.labelError
                font.pixelSize: NorvalinTheme.fontPx(12)
                color: NorvalinTheme.error
            }
            NvButton {
                objectName: "saveLabelButton"
                Layout.fillWidth: true
                quiet: true
                text: qsTr("Save")
                Accessible.name: qsTr("Save network name")
                onClicked: page.settings.saveLabel(labelField.text)
            }
            SmallText {
                objectName: "labelSaved"
                visible: page.settings.labelSaved
                text: qsTr("Saved.")
                color: NorvalinTheme.success
            }
        }
        Label {
            visible: page.settings.labels.count > 0
            Layout.topMargin: 6
            text: qsTr("Saved networks")
            font.pixelSize: NorvalinTheme.fontPx(14)
            font.weight: Font.DemiBold
            color: NorvalinTheme.onSurface
        }
        // Qt 6.4 has no bound component scopes: ids of the enclosing file are reached unqualified here.
        // qmllint disable unqualified
        Repeater {
            model: page.settings.labels
            delegate: RowLayout {
                id: row
                required property string networkId
                required property string label
                objectName: "labelRow_" + networkId
                Layout.fillWidth: true
                Layout.minimumHeight: 44
                spacing: 10
                Image {
                    cache: false
                    source: "qrc:/assets/icons/label.svg"
                    sourceSize.width: 18
                    sourceSize.height: 18
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Label {
                        objectName: "rowLabel"
                        Layout.fillWidth: true
                        text: row.label
                        elide: Text.ElideRight
                        font.pixelSize: NorvalinTheme.fontPx(14)
                        color: NorvalinTheme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.networkId
                        elide: Text.ElideRight
                        font.family: "monospace"
                        font.pixelSize: NorvalinTheme.fontPx(11)
                        color: NorvalinTheme.muted
                    }
                }
                BarButton {
                    objectName: "renameButton"
                    Layout.minimumWidth: 44
                    Layout.minimumHeight: 44
                    icon.source: "qrc:/assets/icons/edit.svg"
                    icon.color: NorvalinTheme.onSurface
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Rename %1").arg(row.label)
                    Accessible.name: qsTr("Rename %1").arg(row.label)
                    onClicked: renameDialog.openFor(row.networkId, row.label)
                }
                BarButton {
                    objectName: "deleteButton"
                    Layout.minimumWidth: 44
                    Layout.minimumHeight: 44
                    icon.source: "qrc:/assets/icons/delete.svg"
                    icon.color: NorvalinTheme.onSurface
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Delete %1").arg(row.label)
                    Accessible.name: qsTr("Delete %1").arg(row.label)
                    onClicked: page.settings.deleteLabel(row.networkId)
                }
            }
        }
        // qmllint enable unqualified
        Label {
            objectName: "labelsError"
            Layout.fillWidth: true
            visible: page.settings.labelsError.length > 0
            text: page.settings.labelsError
            wrapMode: Text.WordWrap
            font.pixelSize: NorvalinTheme.fontPx(12)
            color: NorvalinTheme.error
        }

        SectionRule {}

        // Internet speed test.
        SectionHeading { text: qsTr("Internet speed test") }
        BodyText {
            objectName: "agreementText"
            text: page.settings.agreementText
            color: NorvalinTheme.onSurface
        }
        BodyText { text: page.settings.pingException }
        NvButton {
            objectName: "readNoticeButton"
            Layout.fillWidth: true
            quiet: true
            text: qsTr("Read the notice")
            onClicked: notice.open()
        }
        NvButton {
            objectName: "withdrawButton"
            visible: page.settings.agreed
            Layout.fillWidth: true
            quiet: true
            text: qsTr("Withdraw agreement")
            onClicked: page.settings.withdraw()
        }
        Label {
            objectName: "withdrawError"
            Layout.fillWidth: true
            visible: page.settings.withdrawError.length > 0
            text: page.settings.withdrawError
            wrapMode: Text.WordWrap
            font.pixelSize: NorvalinTheme.fontPx(12)
            color: NorvalinTheme.error
        }
        BodyText {
            objectName: "withdrawnLine"
            visible: page.settings.withdrawn && !page.settings.agreed
            text: qsTr("Withdrawn. The internet speed test will ask again before it runs.")
            color: NorvalinTheme.success
        }

        // The service the internet test measures.
        SmallText { text: qsTr("Service address"); Layout.topMargin: 8; color: NorvalinTheme.muted }
        NvTextField {
            id: serviceField
            objectName: "serviceField"
            Layout.fillWidth: true
            Accessible.name: qsTr("Service address")
            Accessible.description: page.settings.serviceError
            //: An example of a service address; keep it a https:// address.
            placeholderText: qsTr("https://speed.example.net")
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
            onTextEdited: page.settings.serviceEdited()
            onAccepted: page.settings.saveService(text, caFileField.text)
        }
        SmallText { text: qsTr("Extra certificate authority (a PEM file, optional)"); color: NorvalinTheme.muted }
        NvTextField {
            id: caFileField
            objectName: "caFileField"
            Layout.fillWidth: true
            Accessible.name: qsTr("Extra certificate authority")
            Accessible.description: page.settings.serviceError
            onTextEdited: page.settings.serviceEdited()
            onAccepted: page.settings.saveService(serviceField.text, text)
        }
        BodyText {
            text: qsTr("The internet speed test can measure against a private https:// service instead. Certificates are always checked; an authority named here is trusted beside the system's own.")
        }
        Label {
            objectName: "serviceError"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            visible: page.settings.serviceError.length > 0
            text: page.settings.serviceError
            font.pixelSize: NorvalinTheme.fontPx(12)
            color: NorvalinTheme.error
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            NvButton {
                objectName: "saveServiceButton"
                Layout.fillWidth: true
                quiet: true
                text: qsTr("Save service")
                onClicked: page.settings.saveService(serviceField.text, caFileField.text)
            }
            NvButton {
                objectName: "defaultServiceButton"
                Layout.fillWidth: true
                quiet: true
                text: qsTr("Use the public service")
                onClicked: {
                    page.settings.useDefaultService()
                    serviceField.text = page.settings.serviceUrl
                    caFileField.text = page.settings.serviceCaFile
                }
            }
        }
        BodyText {
            objectName: "serviceSaved"
            visible: page.settings.serviceSaved.length > 0
            text: page.settings.serviceSaved
            color: NorvalinTheme.success
        }

        SectionRule {}

        // About.
        SectionHeading { text: qsTr("About") }
        RowLayout {
            Layout.fillWidth: true
            Label { text: qsTr("Version"); font.pixelSize: NorvalinTheme.fontPx(14); color: NorvalinTheme.onSurface; Layout.fillWidth: true }
            SmallText { objectName: "versionLine"; text: page.settings.versionLine; color: NorvalinTheme.muted }
        }
        NvCard {
            objectName: "licensesRow"
            Layout.fillWidth: true
            padding: 14
            text: qsTr("Licenses")
            onClicked: page.openAbout()
            contentItem: RowLayout {
                Label { text: qsTr("Licenses"); font.pixelSize: NorvalinTheme.fontPx(14); color: NorvalinTheme.onSurface; Layout.fillWidth: true }
                Image {
                    cache: false
                    source: "qrc:/assets/icons/chevron.svg"
                    sourceSize.width: 20
                    sourceSize.height: 20
                }
            }
        }
        BodyText { text: page.settings.privacyLine }
    }

    RenameNetworkDialog {
        id: renameDialog
        parent: Overlay.overlay
        state: page.settings
        onRenamed: (id, label) => page.settings.renameLabel(id, label)
    }

    NvDialog {
        id: notice
        objectName: "noticeDialog"
        parent: Overlay.overlay
        modal: true
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.round((parent.height - height) / 2) : 0
        width: Math.min(parent ? parent.width - 40 : 480, 520)
        height: Math.min(implicitHeight, parent ? parent.height - 60 : 600)
        padding: 22
        title: page.settings.noticeTitle
        standardButtons: Dialog.Close
        Material.theme: Material.Dark
        Material.background: NorvalinTheme.surface
        Material.accent: NorvalinTheme.primary
        Overlay.modal: Rectangle { color: Qt.rgba(0.01, 0.02, 0.05, 0.72) }
        contentItem: Flickable { // qmllint disable deferred-property-id
            clip: true
            contentHeight: paragraphs.implicitHeight
            implicitHeight: paragraphs.implicitHeight
            ColumnLayout {
                id: paragraphs
                width: parent.width
                spacing: 12
                Repeater {
                    model: page.settings.noticeParagraphs
                    delegate: Label {
                        required property string modelData
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: modelData
                        font.pixelSize: NorvalinTheme.fontPx(14)
                        color: NorvalinTheme.onSurface
                    }
                }
            }
        }
    }
}
