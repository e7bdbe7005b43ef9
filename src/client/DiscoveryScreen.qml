import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// Where the client role begins: the servers that can be tested, an address typed in, and
// the start of the test.
ScreenPage {
    id: page
    title: qsTr("Find a Server")
    objectName: "discoveryScreen"

    required property ClientScreenState client
    signal startTest()

    // Browsing runs while this page exists; the live test page on top of it keeps it going.
    Component.onCompleted: client.startBrowsing()
    Component.onDestruction: client.stopBrowsing()

    function openManualDialog() {
        manualDialog.open()
    }

    PageBody {
        id: flick
        spacing: 12

        Repeater {
            id: serverCards
            model: page.client.servers
            delegate: NvCard {
                id: card
                required property int index
                required property string title
                required property string subtitle
                required selected
                objectName: "serverCard"
                Layout.fillWidth: true
                padding: 16
                text: title
                Accessible.description: subtitle
                Accessible.role: Accessible.ListItem
                onClicked: page.client.select(index) // qmllint disable unqualified
                // Up and down move along the list.
                Keys.onUpPressed: serverCards.itemAt(index - 1)?.forceActiveFocus(Qt.TabFocusReason) // qmllint disable unqualified
                Keys.onDownPressed: serverCards.itemAt(index + 1)?.forceActiveFocus(Qt.TabFocusReason) // qmllint disable unqualified
                contentItem: RowLayout {
                    spacing: 14
                    Image {
                        objectName: "serverIcon"
                        cache: false
                        source: card.selected ? "qrc:/assets/icons/check_circle.svg"
                                                        : "qrc:/assets/icons/server.svg"
                        sourceSize.width: 30
                        sourceSize.height: 30
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        Label {
                            objectName: "serverTitle"
                            Layout.fillWidth: true
                            text: card.title
                            elide: Text.ElideRight
                            font.pixelSize: NorvalinTheme.fontPx(16)
                            font.weight: Font.DemiBold
                            color: NorvalinTheme.onSurface
                        }
                        SmallText {
                            objectName: "serverSubtitle"
                            Layout.fillWidth: true
                            text: card.subtitle
                            elide: Text.ElideRight
                            color: NorvalinTheme.muted
                        }
                    }
                }
            }
        }

        SurfaceCard {
            objectName: "emptyState"
            visible: page.client.servers.count === 0
            Layout.fillWidth: true
            padding: 22
            contentItem: ColumnLayout {
                spacing: 12
                Image {
                    cache: false
                    Layout.alignment: Qt.AlignHCenter
                    source: "qrc:/assets/icons/wifi_search.svg"
                    sourceSize.width: 44
                    sourceSize.height: 44
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("No Norvalin server found yet")
                    font.pixelSize: NorvalinTheme.fontPx(18)
                    font.weight: Font.DemiBold
                    color: NorvalinTheme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("Open Norvalin on a second device on the same Wi-Fi and tap Start Server. It shows up here within a few seconds — or scan its QR code below.")
                    font.pixelSize: NorvalinTheme.fontPx(14)
                    lineHeight: 1.3
                    color: NorvalinTheme.muted
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    height: 1
                    color: NorvalinTheme.outline
                }
                SmallText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("Only have this device? Go back and tap Start Server here, then open the address it shows in this device’s own web browser. The test runs between the browser and the app, on the same device.")
                    lineHeight: 1.3
                    color: NorvalinTheme.muted
                }
            }
        }

        NvButton {
            objectName: "manualButton"
            Layout.fillWidth: true
            Layout.topMargin: 4
            quiet: true
            text: qsTr("Enter IP manually")
            onClicked: page.openManualDialog()
        }
        NvButton {
            objectName: "startTestButton"
            Layout.fillWidth: true
            enabled: page.client.hasSelection
            text: qsTr("Start Test")
            icon.source: "qrc:/assets/icons/play.svg"
            onClicked: {
                page.client.runTest()
                page.startTest()
            }
        }
    }

    ManualIpDialog {
        id: manualDialog
        objectName: "manualDialog"
        client: page.client
    }
}
