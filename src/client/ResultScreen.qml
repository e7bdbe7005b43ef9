import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The finished LAN test: verdict, the peer and both links, the four figures.
// `controller`: hasReport, report {download, upload, ping, jitter}, sameHost, hasServer,
// serverName, serverNetworkType, ownLink, serverLink, runTest(), backToBrowsing().
ScreenPage {
    id: page
    title: "Result"
    objectName: "resultScreen"

    property var controller
    handlesBack: true
    property linkView noLink
    signal testAgain()
    signal done()

    readonly property bool hasReport: controller ? controller.hasReport : false
    readonly property var report: hasReport ? controller.report : ({})

    signal closeRequested()

    // Back (the arrow, Escape) closes only this page, down to the server list.
    onBackRequested: {
        if (controller) controller.backToBrowsing()
        closeRequested()
    }

    Label {
        objectName: "noResult"
        visible: !page.hasReport
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "This result is no longer available. Go back and run the test again."
        font.pixelSize: 15
        color: NorvalinTheme.muted
    }

    Flickable {
        id: flick
        visible: page.hasReport
        anchors.fill: parent
        contentHeight: body.implicitHeight + 40
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: body
            y: 16
            width: Math.min(flick.width - 40, 620)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14

            Label {
                objectName: "verdict"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: ClientScreenText.verdict(page.report.download || 0, page.controller ? page.controller.sameHost : false)
                font.pixelSize: 24
                font.weight: Font.Bold
                color: NorvalinTheme.onSurface
            }
            Label {
                objectName: "sameHostNote"
                visible: page.controller ? page.controller.sameHost : false
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: ClientScreenText.sameHostNote()
                font.pixelSize: 13
                lineHeight: 1.3
                color: NorvalinTheme.warning
            }
            Label {
                objectName: "peerLine"
                visible: page.controller ? page.controller.hasServer : false
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: page.controller ? ClientScreenText.peerLine(page.controller.serverName, page.controller.serverNetworkType) : ""
                font.pixelSize: 14
                color: NorvalinTheme.muted
            }
            RowLayout {
                objectName: "linkChips"
                visible: page.controller ? page.controller.hasServer : false
                Layout.alignment: Qt.AlignHCenter
                spacing: 28
                LinkChip {
                    objectName: "ownLinkChip"
                    label: "This device"
                    link: page.controller && page.controller.ownLink ? page.controller.ownLink : page.noLink
                }
                LinkChip {
                    objectName: "serverLinkChip"
                    label: page.controller ? page.controller.serverName : ""
                    link: page.controller && page.controller.serverLink ? page.controller.serverLink : page.noLink
                }
            }
            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                columns: 2
                columnSpacing: 12
                rowSpacing: 12
                StatTile { label: "Download"; value: page.report.download || 0; unit: "Mbps" }
                StatTile { label: "Upload"; value: page.report.upload || 0; unit: "Mbps" }
                StatTile { label: "Ping"; value: page.report.ping || 0; unit: "ms" }
                StatTile { label: "Jitter"; value: page.report.jitter || 0; unit: "ms" }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 12
                NvButton {
                    objectName: "testAgainButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    quiet: true
                    text: "Test Again"
                    onClicked: {
                        if (page.controller) page.controller.runTest()
                        page.testAgain()
                    }
                }
                NvButton {
                    objectName: "doneButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Done"
                    onClicked: {
                        if (page.controller) page.controller.backToBrowsing()
                        page.done()
                    }
                }
            }
        }
    }
}
