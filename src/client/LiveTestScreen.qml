import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The running LAN test: phase, gauge, figure and progress; on failure, why, with a retry.
ScreenPage {
    id: page
    title: qsTr("Testing Speed")
    objectName: "liveTestScreen"

    required property ClientScreenState client
    handlesBack: true
    property bool movedOn: false
    signal showResult()
    signal closeRequested()

    readonly property bool failed: client.phase === ClientController.Error
    // A failure is read out where the focus is.
    onFailedChanged: if (failed) announce(qsTr("Test failed. %1").arg(client.errorText), true)

    // The result page takes over once, when the test has finished.
    function moveOnWhenDone() {
        if (client.phase === ClientController.Result && !movedOn) {
            movedOn = true
            showResultSoon.start()
        }
    }
    // After the change that finished the test has reached every binding.
    Timer {
        id: showResultSoon
        interval: 0
        onTriggered: page.showResult()
    }
    Connections {
        target: page.client
        function onChanged() { page.moveOnWhenDone() }
    }
    Component.onCompleted: moveOnWhenDone()

    // Going back while a test runs cancels it.
    onBackRequested: {
        client.cancelTest()
        closeRequested()
    }

    ColumnLayout {
        objectName: "testingView"
        visible: !page.failed
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 460)
        spacing: 18

        Label {
            objectName: "phaseLabel"
            Layout.alignment: Qt.AlignHCenter
            text: page.client.phaseLabel
            font.pixelSize: NorvalinTheme.fontPx(14)
            font.letterSpacing: 2
            font.capitalization: Font.AllUppercase
            font.weight: Font.DemiBold
            color: NorvalinTheme.muted
        }
        // The dial takes 260 x 190 in the column; its glow may reach past that.
        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 260
            Layout.preferredHeight: 190
            RadialGauge {
                objectName: "gauge"
                anchors.centerIn: parent
                bleed: 44
                width: parent.width + 2 * bleed
                height: parent.height + 2 * bleed
                max: 1000
                value: page.client.figure
                label: page.client.phaseLabel
                measuring: page.client.measuringRate
                Accessible.role: Accessible.Graphic
                Accessible.name: accessibleText
            }
        }
        Label {
            objectName: "figure"
            Layout.alignment: Qt.AlignHCenter
            text: page.client.figureText
            font.family: "DejaVu Sans Mono"
            font.pixelSize: NorvalinTheme.fontPx(40)
            font.weight: Font.Bold
            color: NorvalinTheme.primary
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 6
            height: 8
            radius: 4
            color: NorvalinTheme.outline
            Accessible.role: Accessible.ProgressBar
            Accessible.name: qsTr("Progress %1 percent").arg(Math.round(page.client.progress * 100))
            Rectangle {
                objectName: "progressFill"
                width: parent.width * page.client.progress
                height: parent.height
                radius: 4
                color: NorvalinTheme.primary
            }
        }
        SpeedPlot {
            objectName: "livePlot"
            visible: page.client.series.hasRate && Layout.preferredHeight >= 60
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(110, page.height - 450)
            kind: SpeedPlot.Rate
            series: page.client.series
            Accessible.role: Accessible.Graphic
            Accessible.name: accessibleText
        }
        NvButton {
            objectName: "cancelButton"
            Layout.fillWidth: true
            Layout.topMargin: 10
            quiet: true
            text: qsTr("Cancel")
            onClicked: {
                page.client.cancelTest()
                page.closeRequested()
            }
        }
    }

    ColumnLayout {
        objectName: "errorView"
        visible: page.failed
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 520)
        spacing: 16

        SurfaceCard {
            Layout.fillWidth: true
            contentItem: ColumnLayout {
                spacing: 8
                Label {
                    text: qsTr("Test failed")
                    font.pixelSize: NorvalinTheme.fontPx(18)
                    font.weight: Font.Bold
                    color: NorvalinTheme.error
                }
                SmallText {
                    objectName: "failedDuring"
                    visible: text.length > 0
                    text: page.client.failedDuring
                    color: NorvalinTheme.muted
                }
                Label {
                    objectName: "errorMessage"
                    Layout.fillWidth: true
                    text: page.client.errorText
                    wrapMode: Text.WordWrap
                    font.pixelSize: NorvalinTheme.fontPx(15)
                    lineHeight: 1.2
                    color: NorvalinTheme.onSurface
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            NvButton {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                quiet: true
                text: qsTr("Back")
                onClicked: {
                    page.client.backToBrowsing()
                    page.closeRequested()
                }
            }
            NvButton {
                objectName: "retryButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTr("Retry")
                onClicked: page.client.runTest()
            }
        }
    }
}
