import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The internet test: the notice until the user agrees, then the start, running and error
// views of the shared controller. A result hands over to the result page.
ScreenPage {
    id: page
    title: qsTr("Internet Speed")
    objectName: "internetTestScreen"

    required property InternetTestScreenState internet
    handlesBack: true
    signal showResult()
    signal closeRequested()

    readonly property int view: internet.view

    barActions: [
        BarButton {
            objectName: "aboutButton"
            icon.source: "qrc:/assets/icons/info.svg"
            icon.color: NorvalinTheme.onSurface
            Accessible.name: qsTr("About this test")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("About this test")
            onClicked: InternetDisclosure.showInfo(page, page.internet.settings)
        }
    ]

    // Leaving, by back or by a button of the page, stops a running test.
    function leave() {
        internet.cancel()
        closeRequested()
    }
    onBackRequested: leave()

    // The result page takes over after the frame that shows the finished test, if this
    // page is still the one shown.
    Connections {
        target: page.internet
        function onHandOverRequested() { handOverSoon.start() }
    }
    Component.onCompleted: if (internet.handedOver) handOverSoon.start()
    // A failure is read out where the focus is.
    onViewChanged: if (view === InternetTestScreenState.Error)
                       announce(qsTr("Test failed. %1").arg(internet.errorText), true)
    Timer {
        id: handOverSoon
        interval: 0
        onTriggered: if (page.visible && page.StackView.status !== StackView.Deactivating) page.showResult()
    }

    // The notice's answers stay in view however long the notice is.
    footer: Pane {
        visible: page.view === InternetTestScreenState.Notice
        padding: 16
        topPadding: 8
        background: Rectangle { color: NorvalinTheme.background }
        contentItem: Item { // qmllint disable deferred-property-id
            implicitHeight: noticeAnswers.implicitHeight
            ColumnLayout {
                id: noticeAnswers
                width: Math.min(parent.width - 8, 560)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Label {
                    objectName: "acceptError"
                    Layout.fillWidth: true
                    visible: page.internet.acceptError.length > 0
                    text: page.internet.acceptError
                    wrapMode: Text.WordWrap
                    font.pixelSize: NorvalinTheme.fontPx(12)
                    color: NorvalinTheme.error
                }
                RowLayout {
                    id: noticeButtons
                    Layout.fillWidth: true
                    spacing: 12
                    NvButton {
                        objectName: "notNowButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        quiet: true
                        text: qsTr("Not now")
                        onClicked: page.leave()
                    }
                    NvButton {
                        objectName: "understandButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: qsTr("I understand")
                        onClicked: page.internet.accept()
                    }
                }
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: Math.max(height, body.implicitHeight + 32)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        Item {
            id: body
            width: Math.min(flick.width - 40, 560)
            x: (flick.width - width) / 2
            y: Math.max(16, (flick.height - implicitHeight) / 2)
            implicitHeight: page.view === InternetTestScreenState.Notice ? noticeView.implicitHeight
                          : page.view === InternetTestScreenState.Start ? startView.implicitHeight
                          : page.view === InternetTestScreenState.Running ? runningView.implicitHeight
                          : errorView.implicitHeight

            // The notice in place of the test.
            ColumnLayout {
                id: noticeView
                objectName: "noticeView"
                visible: page.view === InternetTestScreenState.Notice
                width: parent.width
                spacing: 16
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Image {
                        cache: false
                        Layout.alignment: Qt.AlignTop
                        source: "qrc:/assets/icons/globe.svg"
                        sourceSize.width: 30
                        sourceSize.height: 30
                    }
                    Label {
                        objectName: "noticeTitle"
                        Layout.fillWidth: true
                        text: page.internet.noticeTitle
                        wrapMode: Text.WordWrap
                        font.pixelSize: NorvalinTheme.fontPx(22)
                        font.weight: Font.Bold
                        color: NorvalinTheme.onSurface
                    }
                }
                SurfaceCard {
                    Layout.fillWidth: true
                    contentItem: ColumnLayout {
                        spacing: 12
                        Repeater {
                            model: page.internet.noticeParagraphs
                            delegate: Label {
                                required property string modelData
                                Layout.fillWidth: true
                                text: modelData
                                wrapMode: Text.WordWrap
                                font.pixelSize: NorvalinTheme.fontPx(14)
                                lineHeight: 1.35
                                color: NorvalinTheme.muted
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                id: startView
                objectName: "startView"
                visible: page.view === InternetTestScreenState.Start
                width: parent.width
                spacing: 22
                Item {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 260
                    Layout.preferredHeight: 190
                    RadialGauge {
                        anchors.centerIn: parent
                        bleed: 44
                        width: parent.width + 2 * bleed
                        height: parent.height + 2 * bleed
                        max: 1000
                        value: 0
                        // The empty dial before the start only decorates the page.
                        Accessible.ignored: true
                    }
                }
                NvButton {
                    objectName: "startButton"
                    Layout.fillWidth: true
                    text: qsTr("Start Test")
                    icon.source: "qrc:/assets/icons/play.svg"
                    onClicked: page.internet.start()
                }
            }

            ColumnLayout {
                id: runningView
                objectName: "runningView"
                visible: page.view === InternetTestScreenState.Running
                width: parent.width
                spacing: 14
                Label {
                    objectName: "phaseLabel"
                    Layout.alignment: Qt.AlignHCenter
                    text: page.internet.phaseLabel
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
                        value: page.internet.gaugeValue
                        label: page.internet.phaseLabel
                        measuring: page.internet.measuringRate
                        Accessible.role: Accessible.Graphic
                        Accessible.name: accessibleText
                    }
                }
                Label {
                    objectName: "rate"
                    Layout.alignment: Qt.AlignHCenter
                    text: page.internet.rateText
                    font.family: "DejaVu Sans Mono"
                    font.pixelSize: NorvalinTheme.fontPx(40)
                    font.weight: Font.Bold
                    color: NorvalinTheme.primary
                }
                Label {
                    objectName: "pingLine"
                    visible: text.length > 0
                    Layout.alignment: Qt.AlignHCenter
                    text: page.internet.pingLine
                    font.pixelSize: NorvalinTheme.fontPx(14)
                    color: NorvalinTheme.onSurface
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    height: 8
                    radius: 4
                    color: NorvalinTheme.outline
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: qsTr("Progress %1 percent").arg(Math.round(page.internet.progress * 100))
                    Rectangle {
                        objectName: "progressFill"
                        width: parent.width * page.internet.progress
                        height: parent.height
                        radius: 4
                        color: NorvalinTheme.primary
                    }
                }
                SpeedPlot {
                    objectName: "livePlot"
                    visible: page.internet.series.hasRate
                    Layout.fillWidth: true
                    Layout.preferredHeight: 100
                    kind: SpeedPlot.Rate
                    series: page.internet.series
                    Accessible.role: Accessible.Graphic
                    Accessible.name: accessibleText
                }
                SmallText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: page.internet.testingLine
                    color: NorvalinTheme.muted
                }
                NvButton {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    quiet: true
                    text: qsTr("Cancel")
                    onClicked: page.leave()
                }
            }

            ColumnLayout {
                id: errorView
                objectName: "errorView"
                visible: page.view === InternetTestScreenState.Error
                width: parent.width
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
                            text: page.internet.failedDuring
                            color: NorvalinTheme.muted
                        }
                        Label {
                            objectName: "errorMessage"
                            Layout.fillWidth: true
                            text: page.internet.errorText
                            wrapMode: Text.WordWrap
                            font.pixelSize: NorvalinTheme.fontPx(15)
                            lineHeight: 1.2
                            color: NorvalinTheme.onSurface
                        }
                        NoteText {
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            text: page.internet.failedNote
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    NvButton {
                        objectName: "backButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        quiet: true
                        text: qsTr("Back")
                        onClicked: {
                            page.internet.back()
                            page.leave()
                        }
                    }
                    NvButton {
                        objectName: "retryButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: qsTr("Retry")
                        onClicked: page.internet.retry()
                    }
                }
            }
        }
    }
}
