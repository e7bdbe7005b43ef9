import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// Past results on this device: the newest internet result and its trend, then one card
// per peer. Export and monitoring sit in the bar.
ScreenPage {
    id: page
    title: qsTr("History")
    objectName: "historyScreen"

    required property HistoryScreenState history
    signal openMonitor()

    Connections {
        target: page.history
        function onMessage(text: string, durationMs: int) { foot.show(text, durationMs) }
    }

    barActions: [
        BarButton {
            objectName: "monitorButton"
            icon.source: "qrc:/assets/icons/clock.svg"
            icon.color: NorvalinTheme.onSurface
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Scheduled monitoring")
            Accessible.name: qsTr("Scheduled monitoring")
            onClicked: page.openMonitor()
        },
        BarButton {
            objectName: "exportButton"
            enabled: !page.history.exporting
            icon.source: page.history.exporting ? "" : "qrc:/assets/icons/download.svg"
            icon.color: NorvalinTheme.onSurface
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Export as CSV")
            Accessible.name: qsTr("Export as CSV")
            onClicked: page.history.exportCsv()
            BusyIndicator {
                objectName: "exportProgress"
                anchors.centerIn: parent
                width: 24
                height: 24
                running: page.history.exporting
                visible: running
            }
        }
    ]

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: !page.history.loaded
        visible: running
    }

    ListView {
        id: list
        objectName: "peerList"
        visible: page.history.loaded
        anchors.fill: parent
        clip: true
        spacing: 12
        model: page.history.peers
        boundsBehavior: Flickable.DragOverBounds
        ScrollIndicator.vertical: ScrollIndicator {}
        // Pulling the list down past its top asks the store again.
        onDragEnded: if (contentY < originY - 70) page.history.refresh()
        readonly property real columnWidth: Math.min(width - 40, 720)

        // Qt 6.4 has no bound component scopes: ids of the enclosing file are reached unqualified here.
        // qmllint disable unqualified
        header: Item {
            width: list.width
            height: headerColumn.implicitHeight + 20
            ColumnLayout {
                id: headerColumn
                y: 8
                width: list.columnWidth
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Label {
                    objectName: "emptyText"
                    visible: page.history.peers.count === 0 && !page.history.hasInternet
                    Layout.fillWidth: true
                    Layout.topMargin: Math.max(0, list.height / 2 - 60)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("No tests yet. Run one from the home screen.")
                    font.pixelSize: NorvalinTheme.fontPx(15)
                    color: NorvalinTheme.muted
                }
                SurfaceCard {
                    objectName: "internetSection"
                    visible: page.history.hasInternet
                    Layout.fillWidth: true
                    contentItem: ColumnLayout {
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                Layout.fillWidth: true
                                text: qsTr("Internet")
                                font.pixelSize: NorvalinTheme.fontPx(17)
                                font.weight: Font.DemiBold
                                color: NorvalinTheme.onSurface
                            }
                            BarButton {
                                objectName: "openInternetButton"
                                icon.source: "qrc:/assets/icons/insights.svg"
                                icon.color: NorvalinTheme.onSurface
                                focusPolicy: Qt.StrongFocus
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("How the newest internet test went")
                                Accessible.name: qsTr("How the newest internet test went")
                                //: The title of the opened newest internet test; %1 is its download / upload.
                                onClicked: page.history.openEntry("internet", page.history.internetEntryId,
                                                                  qsTr("Internet · %1").arg(page.history.internetHeadline))
                            }
                            SmallText {
                                objectName: "internetGrade"
                                visible: text.length > 0
                                //: The grade of the latency under load, a letter from A to F.
                                text: page.history.internetGrade.length > 0 ? qsTr("Grade %1").arg(page.history.internetGrade) : ""
                                font.weight: Font.DemiBold
                                color: NorvalinTheme.primary
                            }
                        }
                        Label {
                            objectName: "internetHeadline"
                            text: page.history.internetHeadline
                            font.pixelSize: NorvalinTheme.fontPx(24)
                            font.weight: Font.Bold
                            color: NorvalinTheme.primary
                        }
                        SmallText {
                            objectName: "internetDetails"
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: page.history.internetDetails
                            color: NorvalinTheme.muted
                        }
                        Flow {
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            spacing: 14
                            Repeater {
                                model: [
                                    { name: qsTr("Download"), color: NorvalinTheme.primary },
                                    { name: qsTr("Upload"), color: NorvalinTheme.secondary },
                                    { name: qsTr("Latency under load"), color: NorvalinTheme.warning }
                                ]
                                delegate: Row {
                                    required property var modelData
                                    spacing: 6
                                    Rectangle {
                                        width: 10
                                        height: 10
                                        radius: 5
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: parent.modelData.color
                                    }
                                    Label {
                                        text: parent.modelData.name
                                        font.pixelSize: NorvalinTheme.fontPx(12)
                                        color: NorvalinTheme.muted
                                    }
                                }
                            }
                        }
                        InternetChart {
                            objectName: "internetChart"
                            visible: page.history.internetTrend.count > 1
                            Layout.fillWidth: true
                            Layout.preferredHeight: 240
                            trend: page.history.internetTrend
                            Accessible.role: Accessible.Graphic
                            Accessible.name: accessibleText
                        }
                    }
                }
                Label {
                    visible: page.history.peers.count > 0 && page.history.hasInternet
                    Layout.topMargin: 6
                    //: The heading over the cards of the devices tested with, in capitals as drawn.
                    text: qsTr("DEVICES")
                    font.pixelSize: NorvalinTheme.fontPx(12)
                    font.letterSpacing: 1.5
                    font.weight: Font.DemiBold
                    color: NorvalinTheme.muted
                }
            }
        }
        footer: Item { width: list.width; height: 64 }

        delegate: PeerCard {
            required property int index
            x: (list.width - width) / 2
            width: list.columnWidth
            history: page.history
        }
        // qmllint enable unqualified
    }

    Connections {
        target: page.history
        function onEntryOpened() { entryDialog.open() }
    }

    // One stored test opened: how it went, as its result page drew it.
    NvDialog {
        id: entryDialog
        objectName: "entryDialog"
        parent: Overlay.overlay
        modal: true
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.round((parent.height - height) / 2) : 0
        width: Math.min(parent ? parent.width - 24 : 600, 640)
        height: Math.min(implicitHeight, parent ? parent.height - 40 : 600)
        padding: 18
        title: page.history.openedTitle
        standardButtons: Dialog.Close
        Material.theme: Material.Dark
        Material.background: NorvalinTheme.surface
        Material.accent: NorvalinTheme.primary
        Overlay.modal: Rectangle { color: Qt.rgba(0.01, 0.02, 0.05, 0.72) }
        background: Rectangle {
            color: NorvalinTheme.surface
            radius: 8
            border.width: 1
            border.color: NorvalinTheme.outline
        }
        contentItem: Flickable { // qmllint disable deferred-property-id
            id: entryFlick
            clip: true
            contentHeight: entryColumn.implicitHeight
            implicitHeight: entryColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            // In a short window the entry is taller than the dialog: a bar that stays says
            // there is more below.
            ScrollBar.vertical: ScrollBar {
                objectName: "entryScrollBar"
                policy: entryFlick.contentHeight > entryFlick.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
            ColumnLayout {
                id: entryColumn
                // Room for the bar, kept whether it shows or not: a width that followed it
                // would rewrap the text and could flip it again.
                width: parent.width - 14
                spacing: 10
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: page.history.openedLoading
                    visible: running
                }
                Label {
                    objectName: "noSamplesText"
                    visible: !page.history.openedLoading && page.history.openedSeries.empty
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: qsTr("This test was kept without its course over time; its figures are in the list.")
                    font.pixelSize: NorvalinTheme.fontPx(14)
                    color: NorvalinTheme.muted
                }
                SmallText {
                    objectName: "openedLatency"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: page.history.openedLatency
                    color: NorvalinTheme.onSurface
                }
                SpeedPlots {
                    objectName: "openedPlots"
                    Layout.fillWidth: true
                    series: page.history.openedSeries
                }
                NvButton {
                    objectName: "exportTestButton"
                    visible: !page.history.openedLoading
                    Layout.fillWidth: true
                    quiet: true
                    text: qsTr("Export this test as JSON")
                    onClicked: page.history.exportOpened()
                }
            }
        }
    }

    FootMessage { id: foot; objectName: "footMessage" }
}
