import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// Scheduled monitoring: what to watch and how often, Start and Stop, and the session as
// its latest snapshot tells it. The session lasts as long as the page's state: the state
// made for the page goes with it, and its end stops monitoring.
ScreenPage {
    id: page
    title: qsTr("Scheduled Monitoring")
    objectName: "monitorScreen"

    required property MonitorScreenState monitor

    readonly property bool running: monitor.running
    readonly property bool locked: running || monitor.starting
    readonly property bool lanChosen: monitor.kind === MonitorScreenState.LanPeer

    // A newly raised alert is read out where the focus is.
    //: An alert read out: %1 its title, %2 its body.
    readonly property string alertLine: monitor.hasAlert ? qsTr("%1. %2").arg(monitor.alertTitle).arg(monitor.alertBody) : ""
    onAlertLineChanged: if (alertLine.length > 0) announce(alertLine, true)

    // One of the two targets, drawn as a radio choice with a line below its label.
    component TargetChoice: RadioButton {
        id: choice
        property string line
        Layout.fillWidth: true
        focusPolicy: Qt.StrongFocus
        // The state decides which one is checked; a click only asks for it.
        checkable: false
        Accessible.name: text
        Accessible.description: line
        Accessible.checkable: true
        Accessible.checked: checked
        contentItem: ColumnLayout { // qmllint disable deferred-property-id
            spacing: 2
            Label {
                Layout.fillWidth: true
                leftPadding: choice.indicator.width + choice.spacing
                text: choice.text
                wrapMode: Text.WordWrap
                font.pixelSize: NorvalinTheme.fontPx(15)
                font.weight: Font.DemiBold
                color: choice.enabled ? NorvalinTheme.onSurface : NorvalinTheme.muted
            }
            SmallText {
                Layout.fillWidth: true
                leftPadding: choice.indicator.width + choice.spacing
                text: choice.line
                wrapMode: Text.WordWrap
                color: NorvalinTheme.muted
            }
        }
    }

    PageBody {
        id: flick
        boundsBehavior: Flickable.StopAtBounds
        topRoom: 16
        spacing: 16

        NoticeCard {
            objectName: "desktopNotice"
            Layout.fillWidth: true
            icon: "qrc:/assets/icons/desktop.svg"
            title: page.monitor.noticeTitle
            body: page.monitor.noticeText
        }

        SurfaceCard {
            objectName: "targetCard"
            Layout.fillWidth: true
            contentItem: ColumnLayout {
                spacing: 8
                Label {
                    text: qsTr("What to watch")
                    font.pixelSize: NorvalinTheme.fontPx(16)
                    font.weight: Font.DemiBold
                    color: NorvalinTheme.onSurface
                }
                TargetChoice {
                    objectName: "internetChoice"
                    text: qsTr("Internet speed test")
                    line: qsTr("Your connection to the wider internet")
                    enabled: !page.locked
                    checked: !page.lanChosen
                    onClicked: page.monitor.kind = MonitorScreenState.Internet
                }
                TargetChoice {
                    objectName: "lanChoice"
                    text: qsTr("A device on this network")
                    line: qsTr("Another device running the Norvalin server. Find its address on the Devices screen.")
                    enabled: !page.locked
                    checked: page.lanChosen
                    onClicked: page.monitor.kind = MonitorScreenState.LanPeer
                }
                RowLayout {
                    visible: page.lanChosen
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        Label {
                            text: qsTr("Address")
                            font.pixelSize: NorvalinTheme.fontPx(12)
                            color: NorvalinTheme.muted
                        }
                        NvTextField {
                            objectName: "addressField"
                            Layout.fillWidth: true
                            placeholderText: "192.168.1.20"
                            Accessible.name: qsTr("Address")
                            Accessible.description: page.monitor.addressError
                            enabled: !page.locked
                            text: page.monitor.address
                            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
                            onTextEdited: page.monitor.address = text
                        }
                    }
                    ColumnLayout {
                        Layout.preferredWidth: 120
                        Layout.maximumWidth: 120
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        Label {
                            text: qsTr("Port")
                            font.pixelSize: NorvalinTheme.fontPx(12)
                            color: NorvalinTheme.muted
                        }
                        NvTextField {
                            objectName: "portField"
                            Layout.fillWidth: true
                            Accessible.name: qsTr("Port")
                            Accessible.description: page.monitor.portError
                            enabled: !page.locked
                            text: page.monitor.port
                            inputMethodHints: Qt.ImhDigitsOnly
                            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                            onTextEdited: page.monitor.port = text
                        }
                    }
                }
                // Under both fields, across the card: a narrow port column would wrap
                // its message into a tall strip.
                Label {
                    objectName: "addressError"
                    visible: page.lanChosen && text.length > 0
                    Layout.fillWidth: true
                    text: page.monitor.addressError
                    wrapMode: Text.WordWrap
                    font.pixelSize: NorvalinTheme.fontPx(12)
                    color: NorvalinTheme.error
                }
                Label {
                    objectName: "portError"
                    visible: page.lanChosen && text.length > 0
                    Layout.fillWidth: true
                    text: page.monitor.portError
                    wrapMode: Text.WordWrap
                    font.pixelSize: NorvalinTheme.fontPx(12)
                    color: NorvalinTheme.error
                }
            }
        }

        SurfaceCard {
            objectName: "intervalCard"
            Layout.fillWidth: true
            contentItem: RowLayout { // qmllint disable deferred-property-id
                spacing: 12
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Run every")
                    font.pixelSize: NorvalinTheme.fontPx(16)
                    font.weight: Font.DemiBold
                    color: NorvalinTheme.onSurface
                }
                ComboBox {
                    id: intervalBox
                    objectName: "intervalBox"
                    Layout.preferredWidth: 170
                    enabled: !page.locked
                    model: page.monitor.intervalLabels
                    currentIndex: page.monitor.intervalIndex
                    Accessible.name: qsTr("Run every")
                    onActivated: (index) => page.monitor.intervalIndex = index
                    // The choice as plain text: the style's own is a read-only field
                    // that a screen reader would offer as a second, nameless stop.
                    contentItem: Label { // qmllint disable deferred-property-id
                        leftPadding: 12
                        text: intervalBox.displayText
                        font: intervalBox.font
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        color: intervalBox.enabled ? NorvalinTheme.onSurface : NorvalinTheme.muted
                        Accessible.ignored: true
                    }
                }
            }
        }

        NoteText {
            objectName: "dataUseLine"
            Layout.fillWidth: true
            Layout.topMargin: -6
            leftPadding: 4
            rightPadding: 4
            text: page.monitor.dataUseLine
        }

        NoticeCard {
            objectName: "ruleCard"
            Layout.fillWidth: true
            icon: "qrc:/assets/icons/info.svg"
            title: qsTr("When Norvalin will tell you")
            body: page.monitor.ruleText
        }

        NoticeCard {
            objectName: "notStartedCard"
            visible: page.monitor.consentRefused
            Layout.fillWidth: true
            icon: "qrc:/assets/icons/globe.svg"
            title: qsTr("Not started")
            body: page.monitor.notStartedText
        }

        NoticeCard {
            objectName: "haltCard"
            visible: page.monitor.haltText !== ""
            Layout.fillWidth: true
            icon: "qrc:/assets/icons/globe.svg"
            title: page.monitor.haltTitle
            body: page.monitor.haltText
        }

        NvButton {
            objectName: "mainButton"
            Layout.fillWidth: true
            enabled: !page.monitor.starting
            text: page.running ? qsTr("Stop monitoring") : qsTr("Start monitoring")
            icon.source: page.running ? "qrc:/assets/icons/stop.svg" : "qrc:/assets/icons/play.svg"
            onClicked: page.monitor.toggle(page)
        }

        // The session, from its latest snapshot.
        ColumnLayout {
            objectName: "liveSection"
            visible: page.monitor.hasSnapshot
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 12

            Pane {
                objectName: "alertCard"
                visible: page.monitor.hasAlert
                Layout.fillWidth: true
                padding: 16
                Accessible.role: Accessible.AlertMessage
                //: An alert read out: %1 its title, %2 its body.
                Accessible.name: qsTr("%1. %2").arg(page.monitor.alertTitle).arg(page.monitor.alertBody)
                background: Rectangle {
                    radius: 16
                    color: NorvalinTheme.alertSurface
                    border.width: 1
                    border.color: Qt.darker(NorvalinTheme.error, 1.6)
                }
                contentItem: RowLayout {
                    spacing: 14
                    Image {
                        cache: false
                        Layout.alignment: Qt.AlignTop
                        source: "qrc:/assets/icons/trending_down.svg"
                        sourceSize.width: 26
                        sourceSize.height: 26
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Label {
                            objectName: "alertTitle"
                            Layout.fillWidth: true
                            text: page.monitor.alertTitle
                            wrapMode: Text.WordWrap
                            font.pixelSize: NorvalinTheme.fontPx(15)
                            font.weight: Font.DemiBold
                            color: NorvalinTheme.onSurface
                        }
                        SmallText {
                            objectName: "alertBody"
                            Layout.fillWidth: true
                            text: page.monitor.alertBody
                            wrapMode: Text.WordWrap
                            lineHeight: 1.4
                            color: NorvalinTheme.onAlert
                        }
                        Label {
                            objectName: "alertRaised"
                            Layout.fillWidth: true
                            text: page.monitor.alertRaised
                            font.pixelSize: NorvalinTheme.fontPx(12)
                            color: NorvalinTheme.error
                        }
                    }
                }
            }

            NoticeCard {
                objectName: "pausedCard"
                visible: page.monitor.paused
                Layout.fillWidth: true
                icon: "qrc:/assets/icons/clock.svg"
                //: Monitoring is paused.
                title: qsTr("Paused")
                body: page.monitor.pausedText
            }

            NoticeCard {
                objectName: "missedCard"
                visible: page.monitor.missedRunsNotice.length > 0
                Layout.fillWidth: true
                icon: "qrc:/assets/icons/warning.svg"
                title: qsTr("Runs were missed")
                body: page.monitor.missedRunsNotice
            }

            SurfaceCard {
                objectName: "sessionCard"
                Layout.fillWidth: true
                // The one id below is the run delegate's own; qmllint counts it as this item's.
                contentItem: ColumnLayout { // qmllint disable deferred-property-id
                    spacing: 10
                    Label {
                        objectName: "progressLine"
                        Layout.fillWidth: true
                        text: page.monitor.progressLine
                        wrapMode: Text.WordWrap
                        font.pixelSize: NorvalinTheme.fontPx(15)
                        font.weight: Font.DemiBold
                        color: NorvalinTheme.onSurface
                    }
                    NoteText {
                        objectName: "chartNote"
                        visible: page.monitor.chartValues.length < 2
                        Layout.fillWidth: true
                        text: page.monitor.chartNote
                    }
                    Sparkline {
                        objectName: "chart"
                        visible: page.monitor.chartValues.length >= 2
                        Layout.fillWidth: true
                        Layout.preferredHeight: 32
                        values: page.monitor.chartValues
                        //: The chart of the session's download speeds.
                        label: qsTr("Download")
                        unit: "Mbps"
                        Accessible.role: Accessible.Graphic
                        Accessible.name: accessibleText
                    }
                    NoteText {
                        objectName: "countLine"
                        Layout.fillWidth: true
                        text: page.monitor.countLine
                    }
                    Rectangle {
                        visible: page.monitor.runs.count > 0
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: NorvalinTheme.outline
                    }
                    Repeater {
                        objectName: "runList"
                        model: page.monitor.runs
                        delegate: RowLayout {
                            id: runRow
                            required property int index
                            required property string text
                            required property string time
                            required property bool failed
                            objectName: "run_" + index
                            Layout.fillWidth: true
                            spacing: 10
                            Image {
                                cache: false
                                source: runRow.failed ? "qrc:/assets/icons/warning.svg"
                                                      : "qrc:/assets/icons/check_circle.svg"
                                sourceSize.width: 18
                                sourceSize.height: 18
                            }
                            SmallText {
                                objectName: "runText"
                                Layout.fillWidth: true
                                text: runRow.text
                                wrapMode: Text.WordWrap
                                color: runRow.failed ? NorvalinTheme.muted : NorvalinTheme.onSurface
                                opacity: runRow.failed ? 0.85 : 1
                            }
                            Label {
                                objectName: "runTime"
                                Layout.alignment: Qt.AlignTop
                                text: runRow.time
                                font.pixelSize: NorvalinTheme.fontPx(12)
                                color: NorvalinTheme.muted
                            }
                        }
                    }
                }
            }
        }
    }
}
