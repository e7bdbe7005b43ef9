import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// This device as the test server: start, the address and its QR code, who is testing and
// the results received. Leaving the page (the end of its state object) stops the server.
ScreenPage {
    id: page
    title: qsTr("Server Mode")
    objectName: "serverScreen"

    required property ServerScreenState server
    readonly property bool idleOrFailed: server.state === ServerScreenState.Idle || server.state === ServerScreenState.Error
    readonly property bool running: server.state === ServerScreenState.Running

    PageBody {
        id: flick
        spacing: 14

        // Idle and error: one card and one action.
        SurfaceCard {
            Layout.fillWidth: true
            visible: page.idleOrFailed
            contentItem: Label {
                objectName: "serverIntro"
                text: page.server.state === ServerScreenState.Error
                      ? page.server.errorText
                      : qsTr("Turn this device into a test server. Other devices on the same Wi-Fi can scan the QR code or open the URL to run a speed test against it.")
                wrapMode: Text.WordWrap
                font.pixelSize: NorvalinTheme.fontPx(15)
                lineHeight: 1.2
                color: page.server.state === ServerScreenState.Error ? NorvalinTheme.error : NorvalinTheme.onSurface
            }
        }
        NvButton {
            objectName: "startButton"
            Layout.fillWidth: true
            visible: page.idleOrFailed
            text: page.server.state === ServerScreenState.Error ? qsTr("Retry") : qsTr("Start")
            onClicked: page.server.start()
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 80
            visible: page.server.state === ServerScreenState.Starting
            spacing: 16
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: parent.visible
                Material.accent: NorvalinTheme.primary
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Starting server…")
                color: NorvalinTheme.muted
                font.pixelSize: NorvalinTheme.fontPx(15)
            }
        }

        // Running.
        SurfaceCard {
            Layout.fillWidth: true
            visible: page.running
            contentItem: ColumnLayout { // qmllint disable deferred-property-id
                spacing: 12
                QrCodeItem {
                    objectName: "qrCode"
                    visible: page.server.serverUrl.length > 0
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 220
                    Layout.preferredHeight: 220
                    text: page.server.serverUrl
                    Accessible.role: Accessible.Graphic
                    Accessible.name: accessibleText
                }
                TextEdit {
                    objectName: "serverUrl"
                    visible: page.server.serverUrl.length > 0
                    Layout.fillWidth: true
                    text: page.server.serverUrl
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: NorvalinTheme.fontPx(22)
                    font.weight: Font.DemiBold
                    color: NorvalinTheme.primary
                    selectionColor: NorvalinTheme.secondary
                }
                NoteText {
                    visible: page.server.serverUrl.length > 0
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Keep this screen open — the server stops if the app is closed.")
                }
                NoteText {
                    visible: page.server.serverUrl.length > 0
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("No second device? Open this address in this device’s own browser to run the test from there.")
                }
                RowLayout {
                    visible: page.server.serverUrl.length === 0
                    Layout.fillWidth: true
                    spacing: 12
                    Image {
                        cache: false
                        Layout.alignment: Qt.AlignTop
                        source: "qrc:/assets/icons/wifi_off.svg"
                        sourceSize.width: 32
                        sourceSize.height: 32
                    }
                    Label {
                        objectName: "noAddress"
                        Layout.fillWidth: true
                        text: page.server.noAddressText
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: NorvalinTheme.fontPx(14)
                        color: NorvalinTheme.onSurface
                    }
                }
                NoteText {
                    visible: page.server.showAddressChoice
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    text: qsTr("Devices can't reach this? Try another address")
                }
                Flow {
                    objectName: "addressChips"
                    visible: page.server.showAddressChoice
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: page.server.showAddressChoice ? page.server.candidates : []
                        // Qt 6.4 has no bound component scopes: ids of the enclosing file are reached unqualified here.
                        // qmllint disable unqualified
                        delegate: ChoiceChip {
                            required property string modelData
                            text: modelData
                            selected: modelData === page.server.lanIp
                            onClicked: page.server.selectAddress(modelData)
                        }
                        // qmllint enable unqualified
                    }
                }
                Rectangle {
                    objectName: "testingNow"
                    visible: page.server.busyOwner.length > 0
                    implicitWidth: busyLabel.implicitWidth + 28
                    implicitHeight: 32
                    radius: 16
                    color: Qt.rgba(NorvalinTheme.secondary.r, NorvalinTheme.secondary.g, NorvalinTheme.secondary.b, 0.22)
                    border.color: NorvalinTheme.secondary
                    SmallText {
                        id: busyLabel
                        anchors.centerIn: parent
                        text: qsTr("Testing now: %1").arg(page.server.busyOwner)
                        font.weight: Font.DemiBold
                        color: NorvalinTheme.onSurface
                    }
                }
                NoteText {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: qsTr("Your OS may ask to allow network access the first time — allow it so other devices can reach this server.")
                }
            }
        }

        SectionHeading {
            visible: page.running && page.server.results.count > 0
            Layout.topMargin: 6
            text: qsTr("Recent results")
        }
        Repeater {
            model: page.running ? page.server.results : null
            delegate: SurfaceCard {
                id: resultCard
                required property string device
                required property string rates
                required property string ping
                required property string note
                required property string processorNote
                objectName: "resultCard"
                Layout.fillWidth: true
                padding: 14
                // The rates beside the name; the ping and the same-device note under both,
                // across the whole card, the note wrapped over as many lines as it needs.
                contentItem: ColumnLayout {
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Label {
                            objectName: "resultDevice"
                            Layout.fillWidth: true
                            text: resultCard.device
                            textFormat: Text.PlainText // a name the other device sent
                            elide: Text.ElideRight
                            font.pixelSize: NorvalinTheme.fontPx(15)
                            font.weight: Font.DemiBold
                            color: NorvalinTheme.onSurface
                        }
                        Label {
                            objectName: "resultRates"
                            text: resultCard.rates
                            font.pixelSize: NorvalinTheme.fontPx(15)
                            font.weight: Font.DemiBold
                            color: NorvalinTheme.primary
                        }
                    }
                    NoteText {
                        objectName: "resultPing"
                        Layout.fillWidth: true
                        text: resultCard.ping
                        elide: Text.ElideRight
                    }
                    NoteText {
                        objectName: "resultNote"
                        visible: resultCard.note.length > 0
                        Layout.fillWidth: true
                        text: resultCard.note
                        wrapMode: Text.WordWrap
                    }
                    NoteText {
                        objectName: "resultProcessorNote"
                        visible: resultCard.processorNote.length > 0
                        Layout.fillWidth: true
                        text: resultCard.processorNote
                    }
                }
            }
        }

        NvButton {
            objectName: "stopButton"
            Layout.fillWidth: true
            visible: page.running
            quiet: true
            text: qsTr("Stop")
            onClicked: page.server.stop()
        }
    }
}
