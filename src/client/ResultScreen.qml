import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The finished LAN test: verdict, the peer and both links, the four figures, the latency
// under load and the plots of how the test went.
ScreenPage {
    id: page
    title: qsTr("Result")
    objectName: "resultScreen"

    required property ClientScreenState client
    handlesBack: true
    signal testAgain()
    signal done()
    signal closeRequested()

    readonly property bool hasReport: client.hasReport
    // The finished test is read out once the page is shown.
    Component.onCompleted: if (hasReport)
                               //: Read aloud when the result appears: %1 is the verdict, %2 the download and %3 the upload figure with units.
                               announce(qsTr("Test finished. %1. Download %2, upload %3").arg(client.verdict)
                                        .arg(client.tileText(client.resultDownload, "Mbps"))
                                        .arg(client.tileText(client.resultUpload, "Mbps")), false)

    // Back (the arrow, Escape) closes only this page, down to the server list.
    onBackRequested: {
        client.backToBrowsing()
        closeRequested()
    }

    Label {
        objectName: "noResult"
        visible: !page.hasReport
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTr("This result is no longer available. Go back and run the test again.")
        font.pixelSize: NorvalinTheme.fontPx(15)
        color: NorvalinTheme.muted
    }

    PageBody {
        id: flick
        visible: page.hasReport
        topRoom: 16
        maxWidth: 620
        spacing: 14

        Label {
            objectName: "verdict"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: page.client.verdict
            font.pixelSize: NorvalinTheme.fontPx(24)
            font.weight: Font.Bold
            color: NorvalinTheme.onSurface
        }
        SmallText {
            objectName: "sameHostNote"
            visible: page.client.sameHost
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: page.client.sameHostNote
            lineHeight: 1.3
            color: NorvalinTheme.warning
        }
        Label {
            objectName: "peerLine"
            visible: page.client.hasServer
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.client.peerLine
            font.pixelSize: NorvalinTheme.fontPx(14)
            color: NorvalinTheme.muted
        }
        // The two links side by side when they fit the column, else one under the other,
        // each no wider than the column (a long remark wraps): the chips never widen the page.
        GridLayout {
            objectName: "linkChips"
            visible: page.client.hasServer
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(implicitWidth, flick.columnWidth)
            columns: ownChip.implicitWidth + serverChip.implicitWidth + columnSpacing <= flick.columnWidth ? 2 : 1
            columnSpacing: 28
            rowSpacing: 2
            LinkChip {
                id: ownChip
                objectName: "ownLinkChip"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.alignment: Qt.AlignHCenter
                label: qsTr("This device")
                link: page.client.ownLink
            }
            LinkChip {
                id: serverChip
                objectName: "serverLinkChip"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.alignment: Qt.AlignHCenter
                label: page.client.serverName
                link: page.client.serverLink
            }
        }
        GridLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            columns: 2
            columnSpacing: 12
            rowSpacing: 12
            StatTile { label: qsTr("Download"); text: page.client.tileText(page.client.resultDownload, "Mbps") }
            StatTile { label: qsTr("Upload"); text: page.client.tileText(page.client.resultUpload, "Mbps") }
            StatTile { label: qsTr("Ping"); text: page.client.tileText(page.client.resultPing, "ms") }
            StatTile { label: qsTr("Jitter"); text: page.client.tileText(page.client.resultJitter, "ms") }
        }
        ColumnLayout {
            objectName: "latencyUnderLoad"
            visible: page.client.latencyLine.length > 0
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "bloatLine"
                visible: text.length > 0
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: page.client.bloatLine
                font.pixelSize: NorvalinTheme.fontPx(15)
                font.weight: Font.DemiBold
                color: page.client.gradeLetter.length > 0 ? NorvalinTheme.gradeColor(page.client.gradeLetter)
                                                           : NorvalinTheme.onSurface
            }
            SmallText {
                objectName: "latencyLine"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: page.client.latencyLine
                color: NorvalinTheme.muted
            }
            SmallText {
                objectName: "responsivenessLine"
                visible: text.length > 0
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: page.client.responsivenessLine
                color: NorvalinTheme.muted
            }
        }
        SpeedPlots {
            objectName: "resultPlots"
            Layout.fillWidth: true
            series: page.client.series
        }
        SmallText {
            objectName: "processorNote"
            visible: text.length > 0
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: page.client.processorNote
            color: NorvalinTheme.muted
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
                text: qsTr("Test Again")
                onClicked: {
                    page.client.runTest()
                    page.testAgain()
                }
            }
            NvButton {
                objectName: "doneButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTr("Done")
                onClicked: {
                    page.client.backToBrowsing()
                    page.done()
                }
            }
        }
    }
}
