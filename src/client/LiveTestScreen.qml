import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The running LAN test: phase, gauge, figure and progress; on failure, why, with a retry.
// `controller` is the client controller: phase, download, upload, progress, errorMessage,
// failedPhase, cancelTest(), backToBrowsing(), runTest().
ScreenPage {
    id: page
    title: "Testing Speed"
    objectName: "liveTestScreen"

    property var controller
    handlesBack: true
    property bool movedOn: false
    signal showResult()
    signal closeRequested()

    readonly property string phase: controller ? controller.phase : ""
    readonly property double progressValue: ClientScreenText.progress(controller ? controller.progress : 0)
    readonly property double figureValue: controller ? ClientScreenText.figure(controller.progress, controller.download, controller.upload) : 0

    onPhaseChanged: {
        if (phase === "result" && !movedOn) {
            movedOn = true
            Qt.callLater(page.showResult)
        }
    }
    Component.onCompleted: if (phase === "result") { movedOn = true; Qt.callLater(page.showResult) }

    // Going back while a test runs cancels it.
    onBackRequested: {
        if (controller) controller.cancelTest()
        closeRequested()
    }

    ColumnLayout {
        objectName: "testingView"
        visible: page.phase !== "error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 460)
        spacing: 18

        Label {
            objectName: "phaseLabel"
            Layout.alignment: Qt.AlignHCenter
            text: ClientScreenText.phaseLabel(page.progressValue)
            font.pixelSize: 14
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
                value: page.figureValue
            }
        }
        Label {
            objectName: "figure"
            Layout.alignment: Qt.AlignHCenter
            text: ClientScreenText.mbps(page.figureValue)
            font.family: "DejaVu Sans Mono"
            font.pixelSize: 40
            font.weight: Font.Bold
            color: NorvalinTheme.primary
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 6
            height: 8
            radius: 4
            color: NorvalinTheme.outline
            Rectangle {
                objectName: "progressFill"
                width: parent.width * page.progressValue
                height: parent.height
                radius: 4
                color: NorvalinTheme.primary
            }
        }
        NvButton {
            objectName: "cancelButton"
            Layout.fillWidth: true
            Layout.topMargin: 10
            quiet: true
            text: "Cancel"
            onClicked: {
                if (page.controller) page.controller.cancelTest()
                page.closeRequested()
            }
        }
    }

    ColumnLayout {
        objectName: "errorView"
        visible: page.phase === "error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 520)
        spacing: 16

        SurfaceCard {
            Layout.fillWidth: true
            contentItem: ColumnLayout {
                spacing: 8
                Label {
                    text: "Test failed"
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    color: NorvalinTheme.error
                }
                Label {
                    objectName: "failedDuring"
                    readonly property string line: ClientScreenText.failedDuring(page.controller ? page.controller.failedPhase : "")
                    visible: line.length > 0
                    text: line
                    font.pixelSize: 13
                    color: NorvalinTheme.muted
                }
                Label {
                    objectName: "errorMessage"
                    Layout.fillWidth: true
                    text: ClientScreenText.errorText(page.controller ? page.controller.errorMessage : "")
                    wrapMode: Text.WordWrap
                    font.pixelSize: 15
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
                text: "Back"
                onClicked: {
                    if (page.controller) page.controller.backToBrowsing()
                    page.closeRequested()
                }
            }
            NvButton {
                objectName: "retryButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Retry"
                onClicked: if (page.controller) page.controller.runTest()
            }
        }
    }
}
