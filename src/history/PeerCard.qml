import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// One peer of the history: its newest result, best speeds, trend, and on request every
// stored test with it.
SurfaceCard {
    id: card
    objectName: "peerCard_" + peerName

    required property HistoryScreenState history
    required property string peerName
    required property string countLine
    required property string download
    required property string bestDownload
    required property string upload
    required property string bestUpload
    required property string ping
    required property linkView link
    required property string networkLabel
    required property bool sameHost
    required property list<real> trend
    required property list<string> chips

    property bool expanded: false
    property PeerEntriesModel entries: null

    function toggleExpanded() {
        expanded = !expanded
        if (expanded && !entries) entries = history.entriesOf(peerName)
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "peerName"
                    Layout.fillWidth: true
                    text: card.peerName
                    elide: Text.ElideRight
                    font.pixelSize: NorvalinTheme.fontPx(18)
                    font.weight: Font.DemiBold
                    color: NorvalinTheme.onSurface
                }
                SmallText {
                    objectName: "countLine"
                    Layout.fillWidth: true
                    text: card.countLine
                    elide: Text.ElideRight
                    color: NorvalinTheme.muted
                }
            }
            BarButton {
                objectName: "expandButton"
                Layout.alignment: Qt.AlignTop
                icon.source: "qrc:/assets/icons/expand.svg"
                icon.color: NorvalinTheme.onSurface
                rotation: card.expanded ? 180 : 0
                Accessible.name: card.expanded ? qsTr("Hide tests") : qsTr("Show every test")
                onClicked: card.toggleExpanded()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: [
                    { caption: qsTr("Download"), value: card.download, best: card.bestDownload },
                    { caption: qsTr("Upload"), value: card.upload, best: card.bestUpload }
                ]
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 2
                    Label { text: parent.modelData.caption; font.pixelSize: NorvalinTheme.fontPx(12); color: NorvalinTheme.muted }
                    Label {
                        text: parent.modelData.value
                        font.pixelSize: NorvalinTheme.fontPx(22)
                        font.weight: Font.Bold
                        color: NorvalinTheme.primary
                    }
                    Label { text: parent.modelData.best; font.pixelSize: NorvalinTheme.fontPx(12); color: NorvalinTheme.muted }
                }
            }
        }
        Label {
            objectName: "pingLine"
            text: card.ping
            font.pixelSize: NorvalinTheme.fontPx(14)
            color: NorvalinTheme.onSurface
        }
        LinkChip {
            Layout.fillWidth: true
            compact: true
            link: card.link
        }
        RowLayout {
            objectName: "networkLine"
            visible: card.networkLabel.length > 0
            Layout.fillWidth: true
            spacing: 6
            Image {
                cache: false
                source: "qrc:/assets/icons/label.svg"
                sourceSize.width: 14
                sourceSize.height: 14
            }
            SmallText {
                objectName: "networkLabel"
                Layout.fillWidth: true
                //: %1 is the name the user gave the network the test ran on.
                text: qsTr("Network: %1").arg(card.networkLabel)
                elide: Text.ElideRight
                font.italic: true
                color: NorvalinTheme.muted
            }
        }
        Label {
            visible: card.sameHost
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("This measured the software path inside this device, not your network. Run Norvalin on a second device and test against that for a real LAN figure.")
            font.pixelSize: NorvalinTheme.fontPx(12)
            color: NorvalinTheme.warning
        }
        Sparkline {
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            values: card.trend
            label: qsTr("Download")
            unit: "Mbps"
            Accessible.role: Accessible.Graphic
            Accessible.name: accessibleText
        }
        Flow {
            objectName: "chips"
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: card.chips
                delegate: Rectangle {
                    required property string modelData
                    width: chipText.implicitWidth + 20
                    height: 26
                    radius: 13
                    color: "transparent"
                    border.width: 1
                    border.color: NorvalinTheme.outline
                    Label {
                        id: chipText
                        anchors.centerIn: parent
                        text: parent.modelData
                        font.pixelSize: NorvalinTheme.fontPx(12)
                        color: NorvalinTheme.muted
                    }
                }
            }
        }
        ColumnLayout {
            objectName: "details"
            visible: card.expanded
            Layout.fillWidth: true
            spacing: 0
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: card.expanded && card.entries !== null && card.entries.loading
                visible: running
            }
            Rectangle {
                visible: card.entries !== null && !card.entries.loading
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                height: 1
                color: NorvalinTheme.outline
            }
            Repeater {
                model: card.expanded ? card.entries : null
                delegate: RowLayout {
                    id: entryRow
                    required property string title
                    required property string subtitle
                    required property string note
                    required property string latency
                    required property var entryId
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    spacing: 10
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Label { text: entryRow.title; font.pixelSize: NorvalinTheme.fontPx(14); color: NorvalinTheme.onSurface }
                        Label {
                            Layout.fillWidth: true
                            text: entryRow.subtitle
                            elide: Text.ElideRight
                            font.pixelSize: NorvalinTheme.fontPx(12)
                            color: NorvalinTheme.muted
                        }
                        Label {
                            visible: text.length > 0
                            Layout.fillWidth: true
                            text: entryRow.note
                            wrapMode: Text.WordWrap
                            font.pixelSize: NorvalinTheme.fontPx(11)
                            font.italic: true
                            color: NorvalinTheme.muted
                        }
                    }
                    SmallText { text: entryRow.latency; color: NorvalinTheme.muted }
                    ToolButton {
                        objectName: "openEntryButton"
                        icon.source: "qrc:/assets/icons/insights.svg"
                        icon.color: NorvalinTheme.onSurface
                        focusPolicy: Qt.StrongFocus
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("How this test went")
                        Accessible.name: qsTr("How the test of %1 went").arg(entryRow.title)
                        Accessible.onPressAction: clicked()
                        onClicked: card.history.openEntry("lan", entryRow.entryId, card.peerName + " · " + entryRow.title) // qmllint disable unqualified
                    }
                }
            }
        }
    }
}
