import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// This device as the test server: start, the address and its QR code, who is testing and
// the results received. Leaving the page stops the server.
ScreenPage {
    id: page
    title: "Server Mode"
    objectName: "serverScreen"

    property alias controller: screen.controller
    readonly property alias screenState: screen

    ServerScreenState {
        id: screen
        controller: NorvalinApp.serverController
    }

    // Server states, as the controller counts them.
    readonly property int idle: 0
    readonly property int starting: 1
    readonly property int running: 2
    readonly property int failed: 3

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: body.implicitHeight + 40
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: body
            y: 8
            width: Math.min(flick.width - 40, 640)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14

            // Idle and error: one card and one action.
            SurfaceCard {
                Layout.fillWidth: true
                visible: screen.state === page.idle || screen.state === page.failed
                contentItem: Label {
                    objectName: "serverIntro"
                    text: screen.state === page.failed
                          ? screen.errorText
                          : "Turn this device into a test server. Other devices on the same Wi-Fi can scan the QR code or open the URL to run a speed test against it."
                    wrapMode: Text.WordWrap
                    font.pixelSize: 15
                    lineHeight: 1.2
                    color: screen.state === page.failed ? NorvalinTheme.error : NorvalinTheme.onSurface
                }
            }
            NvButton {
                objectName: "startButton"
                Layout.fillWidth: true
                visible: screen.state === page.idle || screen.state === page.failed
                text: screen.state === page.failed ? "Retry" : "Start"
                onClicked: screen.start()
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 80
                visible: screen.state === page.starting
                spacing: 16
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: parent.visible
                    Material.accent: NorvalinTheme.primary
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Starting server…"
                    color: NorvalinTheme.muted
                    font.pixelSize: 15
                }
            }

            // Running.
            SurfaceCard {
                Layout.fillWidth: true
                visible: screen.state === page.running
                contentItem: ColumnLayout {
                    spacing: 12
                    QrCodeItem {
                        objectName: "qrCode"
                        visible: screen.serverUrl.length > 0
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 220
                        Layout.preferredHeight: 220
                        text: screen.serverUrl
                    }
                    TextEdit {
                        objectName: "serverUrl"
                        visible: screen.serverUrl.length > 0
                        Layout.fillWidth: true
                        text: screen.serverUrl
                        readOnly: true
                        selectByMouse: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WrapAnywhere
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                        color: NorvalinTheme.primary
                        selectionColor: NorvalinTheme.secondary
                    }
                    NoteText {
                        visible: screen.serverUrl.length > 0
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: "Keep this screen open — the server stops if the app is closed."
                    }
                    NoteText {
                        visible: screen.serverUrl.length > 0
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: "No second device? Open this address in this device’s own browser to run the test from there."
                    }
                    RowLayout {
                        visible: screen.serverUrl.length === 0
                        Layout.fillWidth: true
                        spacing: 12
                        Image {
                            cache: false
                            Layout.alignment: Qt.AlignTop
                            source: "qrc:/assets/icons/wifi_off.svg"
                            sourceSize: Qt.size(32, 32)
                        }
                        Label {
                            objectName: "noAddress"
                            Layout.fillWidth: true
                            text: screen.noAddressText
                            wrapMode: Text.WordWrap
                            font.pixelSize: 14
                            color: NorvalinTheme.onSurface
                        }
                    }
                    NoteText {
                        visible: screen.showAddressChoice
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        text: "Devices can't reach this? Try another address"
                    }
                    Flow {
                        objectName: "addressChips"
                        visible: screen.showAddressChoice
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: screen.showAddressChoice ? screen.candidates : []
                            delegate: ChoiceChip {
                                required property string modelData
                                text: modelData
                                selected: modelData === screen.lanIp
                                onClicked: screen.selectAddress(modelData)
                            }
                        }
                    }
                    Rectangle {
                        objectName: "testingNow"
                        visible: screen.busyOwner.length > 0
                        implicitWidth: busyLabel.implicitWidth + 28
                        implicitHeight: 32
                        radius: 16
                        color: Qt.rgba(NorvalinTheme.secondary.r, NorvalinTheme.secondary.g, NorvalinTheme.secondary.b, 0.22)
                        border.color: NorvalinTheme.secondary
                        Label {
                            id: busyLabel
                            anchors.centerIn: parent
                            text: "Testing now: " + screen.busyOwner
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: NorvalinTheme.onSurface
                        }
                    }
                    NoteText {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        text: "Your OS may ask to allow network access the first time — allow it so other devices can reach this server."
                    }
                }
            }

            Label {
                visible: screen.state === page.running && screen.results.length > 0
                Layout.topMargin: 6
                text: "Recent results"
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: NorvalinTheme.onSurface
            }
            Repeater {
                model: screen.state === page.running ? screen.results : []
                delegate: SurfaceCard {
                    required property var modelData
                    objectName: "resultCard"
                    Layout.fillWidth: true
                    padding: 14
                    // The rates beside the name; the subtitle (with the same-device note) under
                    // both, across the whole card.
                    contentItem: ColumnLayout {
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            Label {
                                Layout.fillWidth: true
                                text: modelData.title
                                elide: Text.ElideRight
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: NorvalinTheme.onSurface
                            }
                            Label {
                                text: modelData.rates
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: NorvalinTheme.primary
                            }
                        }
                        NoteText {
                            objectName: "resultSubtitle"
                            Layout.fillWidth: true
                            text: modelData.subtitle
                            maximumLineCount: modelData.sameHost ? 3 : 1
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            NvButton {
                objectName: "stopButton"
                Layout.fillWidth: true
                visible: screen.state === page.running
                quiet: true
                text: "Stop"
                onClicked: screen.stop()
            }
        }
    }
}
