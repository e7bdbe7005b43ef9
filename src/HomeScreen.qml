import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The first page: the LAN test, the server role, the newest result and the tools.
ScreenPage {
    id: home
    title: "Norvalin"
    objectName: "homeScreen"

    signal openDiscovery()
    signal openServer()
    signal openTool(string name)

    // Where the newest results are read from.
    required property HistoryStore store
    property alias previewText: preview.text

    HistoryPreview { id: preview; store: home.store }
    // The internet tile's subtitle: the newest internet result.
    HistoryPreview { id: internetPreview; store: home.store; internet: true }
    Component.onCompleted: refreshPreview()
    // Back on the home page after another page closed: the newest result may have changed.
    function refreshPreview() {
        preview.refresh()
        internetPreview.refresh()
    }

    PageBody {
        id: flick
        maxWidth: 880
        spacing: 14

        NvCard {
            id: primaryAction
            objectName: "primaryAction"
            Layout.fillWidth: true
            padding: 20
            text: qsTr("Test Speed")
            Accessible.description: qsTr("The real speed between two devices on your own network — no internet involved.")
            onClicked: home.openDiscovery()
            contentItem: ColumnLayout {
                spacing: 16
                RowLayout {
                    spacing: 16
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            text: qsTr("DEVICE TO DEVICE")
                            font.pixelSize: NorvalinTheme.fontPx(12)
                            font.letterSpacing: 1.5
                            font.weight: Font.DemiBold
                            color: NorvalinTheme.primary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Test Speed")
                            wrapMode: Text.WordWrap
                            font.pixelSize: NorvalinTheme.fontPx(26)
                            font.weight: Font.Bold
                            color: NorvalinTheme.onSurface
                        }
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("The real speed between two devices on your own network — no internet involved.")
                            wrapMode: Text.WordWrap
                            font.pixelSize: NorvalinTheme.fontPx(14)
                            color: NorvalinTheme.muted
                        }
                    }
                    Image {
                        cache: false
                        Layout.alignment: Qt.AlignTop
                        source: "qrc:/assets/icons/speedometer.svg"
                        sourceSize.width: 56
                        sourceSize.height: 56
                    }
                }
                NvButton {
                    objectName: "startTestButton"
                    Layout.fillWidth: true
                    text: qsTr("Start Test")
                    icon.source: "qrc:/assets/icons/play.svg"
                    onClicked: home.openDiscovery()
                }
            }
        }

        NvCard {
            objectName: "serverAction"
            Layout.fillWidth: true
            text: qsTr("Start Server")
            Accessible.description: qsTr("Make this device the one another device tests against.")
            onClicked: home.openServer()
            contentItem: RowLayout {
                spacing: 16
                Image {
                    cache: false
                    source: "qrc:/assets/icons/antenna.svg"
                    sourceSize.width: 36
                    sourceSize.height: 36
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: qsTr("Start Server")
                        font.pixelSize: NorvalinTheme.fontPx(17)
                        font.weight: Font.DemiBold
                        color: NorvalinTheme.onSurface
                    }
                    SmallText {
                        Layout.fillWidth: true
                        text: qsTr("Make this device the one another device tests against.")
                        wrapMode: Text.WordWrap
                        color: NorvalinTheme.muted
                    }
                }
                Image {
                    cache: false
                    source: "qrc:/assets/icons/chevron.svg"
                    sourceSize.width: 22
                    sourceSize.height: 22
                }
            }
        }

        SmallText {
            objectName: "historyPreview"
            Layout.fillWidth: true
            visible: text.length > 0
            text: preview.text
            elide: Text.ElideRight
            color: NorvalinTheme.muted
            leftPadding: 4
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 12
            Label {
                text: qsTr("MORE TOOLS")
                font.pixelSize: NorvalinTheme.fontPx(12)
                font.letterSpacing: 1.5
                font.weight: Font.DemiBold
                color: NorvalinTheme.muted
            }
            Rectangle {
                Layout.fillWidth: true
                height: 1
                color: NorvalinTheme.outline
            }
        }

        // As many columns as fit cells of at most 200 wide, 118 high, 10 apart.
        Item {
            id: grid
            objectName: "toolGrid"
            readonly property int columns: Math.max(1, Math.ceil((width + 10) / 210))
            readonly property real cellWidth: (width - 10 * (columns - 1)) / columns
            readonly property int rows: Math.ceil(tiles.count / columns)
            // The arrow keys move between tiles as they stand in the grid.
            function focusTile(i: int) {
                const tile = tiles.itemAt(i)
                if (tile) tile.forceActiveFocus(Qt.TabFocusReason)
            }
            Layout.fillWidth: true
            Layout.preferredHeight: rows * 118 + (rows - 1) * 10
            Repeater {
                id: tiles
                model: [
                    { name: "internet", icon: "globe", title: qsTr("Internet Speed"), subtitle: qsTr("Your connection to the wider internet") },
                    { name: "devices", icon: "devices", title: qsTr("Devices"), subtitle: qsTr("What's on this network right now") },
                    { name: "ping", icon: "heart_monitor", title: qsTr("Ping Monitor"), subtitle: qsTr("Watch for drops, not just slowness") },
                    { name: "monitor", icon: "clock", title: qsTr("Monitoring"), subtitle: qsTr("Scheduled re-tests that spot regressions") },
                    { name: "history", icon: "history", title: qsTr("History"), subtitle: qsTr("Past results on this device") },
                    { name: "settings", icon: "gear", title: qsTr("Settings"), subtitle: qsTr("Device name and app info") }
                ]
                // Qt 6.4 has no bound component scopes: ids of the enclosing file are reached unqualified here.
                // qmllint disable unqualified
                delegate: ToolTile {
                    required property var modelData
                    required property int index
                    x: (index % grid.columns) * (grid.cellWidth + 10)
                    y: Math.floor(index / grid.columns) * (118 + 10)
                    width: grid.cellWidth
                    height: 118
                    objectName: "tile_" + modelData.name
                    iconSource: "qrc:/assets/icons/" + modelData.icon + ".svg"
                    title: modelData.title
                    subtitle: modelData.name === "internet" && internetPreview.text.length > 0
                              ? internetPreview.text : modelData.subtitle
                    onClicked: home.openTool(modelData.name)
                    Keys.onLeftPressed: grid.focusTile(index - 1)
                    Keys.onRightPressed: grid.focusTile(index + 1)
                    Keys.onUpPressed: grid.focusTile(index - grid.columns)
                    Keys.onDownPressed: grid.focusTile(index + grid.columns)
                }
                // qmllint enable unqualified
            }
        }
    }
}
