import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The ping monitor: a host and port, Start and Stop, then the loss, the trend of round
// trips, one mark per probe and the figures, live. Probing ends with the page.
ScreenPage {
    id: page
    title: qsTr("Ping Monitor")
    objectName: "pingMonitorScreen"

    required property PingScreenState ping

    readonly property bool running: ping.running

    // Leaving the page ends the probing at once.
    StackView.onRemoved: if (page.ping) page.ping.close()
    Component.onDestruction: if (page.ping) page.ping.close()

    PageBody {
        id: flick
        boundsBehavior: Flickable.StopAtBounds
        topRoom: 16
        maxWidth: 620
        spacing: 14

        // The target.
        SurfaceCard {
            objectName: "targetCard"
            Layout.fillWidth: true
            contentItem: ColumnLayout {
                spacing: 14
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 6
                        Label {
                            //: The field for the host name or IP address to probe.
                            text: qsTr("Host")
                            font.pixelSize: NorvalinTheme.fontPx(12)
                            color: NorvalinTheme.muted
                        }
                        NvTextField {
                            objectName: "hostField"
                            Layout.fillWidth: true
                            text: page.ping.host
                            enabled: !page.running
                            Accessible.name: qsTr("Host")
                            Accessible.description: page.ping.hostError
                            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
                            onTextEdited: page.ping.host = text
                            onAccepted: page.ping.start()
                        }
                    }
                    ColumnLayout {
                        Layout.preferredWidth: 110
                        Layout.maximumWidth: 110
                        Layout.alignment: Qt.AlignTop
                        spacing: 6
                        Label {
                            text: qsTr("Port")
                            font.pixelSize: NorvalinTheme.fontPx(12)
                            color: NorvalinTheme.muted
                        }
                        NvTextField {
                            objectName: "portField"
                            Layout.fillWidth: true
                            text: page.ping.port
                            enabled: !page.running
                            Accessible.name: qsTr("Port")
                            Accessible.description: page.ping.portError
                            inputMethodHints: Qt.ImhDigitsOnly
                            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,5}/ }
                            onTextEdited: page.ping.port = text
                            onAccepted: page.ping.start()
                        }
                    }
                }
                // Under both fields, across the card: a narrow port column would
                // wrap its message into a tall strip.
                Label {
                    objectName: "hostError"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: page.ping.hostError
                    wrapMode: Text.WordWrap
                    font.pixelSize: NorvalinTheme.fontPx(12)
                    color: NorvalinTheme.error
                }
                Label {
                    objectName: "portError"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: page.ping.portError
                    wrapMode: Text.WordWrap
                    font.pixelSize: NorvalinTheme.fontPx(12)
                    color: NorvalinTheme.error
                }
                NvButton {
                    objectName: "startStopButton"
                    Layout.fillWidth: true
                    quiet: page.running
                    text: page.running ? qsTr("Stop") : qsTr("Start")
                    icon.source: page.running ? "qrc:/assets/icons/stop.svg" : "qrc:/assets/icons/play.svg"
                    onClicked: page.running ? page.ping.stop() : page.ping.start()
                }
            }
        }

        // Before the first probe: what this is for.
        NoticeCard {
            objectName: "introCard"
            visible: !page.ping.hasSnapshot
            Layout.fillWidth: true
            icon: "qrc:/assets/icons/heart_monitor.svg"
            title: page.ping.introTitle
            body: page.ping.introText
        }

        // Nothing could be sent at all.
        NoticeCard {
            objectName: "blockedCard"
            visible: page.ping.hasSnapshot && page.ping.blocked
            Layout.fillWidth: true
            icon: "qrc:/assets/icons/error.svg"
            title: page.ping.blockedTitle
            body: page.ping.blockedText
        }

        // The loss of the window.
        SurfaceCard {
            objectName: "lossCard"
            visible: page.ping.hasSnapshot
            Layout.fillWidth: true
            contentItem: ColumnLayout {
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Label {
                        objectName: "lossFigure"
                        text: page.ping.lossText
                        font.family: "DejaVu Sans Mono"
                        font.pixelSize: NorvalinTheme.fontPx(44)
                        font.weight: Font.Bold
                        color: page.ping.lossColor
                    }
                    Label {
                        Layout.alignment: Qt.AlignBottom
                        Layout.bottomMargin: 8
                        Layout.fillWidth: true
                        //: Beside the big loss figure ("1.4%").
                        text: qsTr("packet loss")
                        wrapMode: Text.WordWrap
                        font.pixelSize: NorvalinTheme.fontPx(15)
                        color: NorvalinTheme.muted
                    }
                    BusyIndicator {
                        objectName: "probingIndicator"
                        Layout.preferredWidth: 26
                        Layout.preferredHeight: 26
                        running: page.ping.probing
                        visible: running
                        Material.accent: NorvalinTheme.primary
                    }
                }
                Label {
                    objectName: "headline"
                    Layout.fillWidth: true
                    text: page.ping.headline
                    wrapMode: Text.WordWrap
                    font.pixelSize: NorvalinTheme.fontPx(16)
                    font.weight: Font.DemiBold
                    color: NorvalinTheme.onSurface
                }
                NoteText {
                    objectName: "scopeLine"
                    Layout.fillWidth: true
                    text: page.ping.scopeLine
                }
            }
        }

        // Round trips over time, and every probe as a mark.
        SurfaceCard {
            objectName: "chartCard"
            visible: page.ping.hasSnapshot
            Layout.fillWidth: true
            // The repeated entries below carry ids, so this content is built at once, not deferred.
            contentItem: ColumnLayout { // qmllint disable deferred-property-id
                spacing: 10
                Label {
                    //: The heading of the chart of each probe's round-trip time.
                    text: qsTr("Round trip")
                    font.pixelSize: NorvalinTheme.fontPx(15)
                    font.weight: Font.DemiBold
                    color: NorvalinTheme.onSurface
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    Sparkline {
                        objectName: "trendLine"
                        visible: page.ping.hasTrend
                        anchors.fill: parent
                        values: page.ping.trendValues
                        label: qsTr("Latency")
                        unit: "ms"
                        Accessible.role: Accessible.Graphic
                        Accessible.name: accessibleText
                        color: NorvalinTheme.primary
                    }
                    SmallText {
                        objectName: "trendPlaceholder"
                        visible: !page.ping.hasTrend
                        anchors.centerIn: parent
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: page.ping.trendPlaceholder
                        color: NorvalinTheme.muted
                    }
                }
                ProbeStrip {
                    objectName: "probeStrip"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 14
                    samples: page.ping.stripSamples
                    Accessible.role: Accessible.Graphic
                    Accessible.name: accessibleText
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 16
                    Repeater {
                        model: [
                            //: The legend of the probe strip's colours.
                            { label: qsTr("answered"), tone: NorvalinTheme.primary },
                            { label: qsTr("no answer (loss)"), tone: NorvalinTheme.error },
                            { label: qsTr("could not be sent"), tone: NorvalinTheme.warning }
                        ]
                        delegate: Row {
                            id: legendEntry
                            required property var modelData
                            spacing: 6
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 8
                                height: 8
                                radius: 4
                                color: legendEntry.modelData.tone
                            }
                            Label {
                                text: legendEntry.modelData.label
                                font.pixelSize: NorvalinTheme.fontPx(12)
                                color: NorvalinTheme.muted
                            }
                        }
                    }
                }
                NoteText {
                    Layout.fillWidth: true
                    text: qsTr("Each mark below the line is one probe, oldest on the left. The line above plots only the probes that were answered.")
                }
            }
        }

        // The figures of the window and the newest probe.
        SurfaceCard {
            objectName: "statsCard"
            visible: page.ping.hasSnapshot
            Layout.fillWidth: true
            // The repeated entries below carry ids, so this content is built at once, not deferred.
            contentItem: ColumnLayout { // qmllint disable deferred-property-id
                spacing: 14
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [
                            //: The round-trip figures of the window: the shortest.
                            { key: "min", label: qsTr("min"), value: page.ping.minText },
                            //: The round-trip figures of the window: the average.
                            { key: "avg", label: qsTr("avg"), value: page.ping.avgText },
                            //: The round-trip figures of the window: the longest.
                            { key: "max", label: qsTr("max"), value: page.ping.maxText },
                            { key: "jitter", label: qsTr("jitter"), value: page.ping.jitterText }
                        ]
                        delegate: ColumnLayout {
                            id: figure
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: 2
                            Label {
                                objectName: "stat_" + figure.modelData.key
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: figure.modelData.value
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: NorvalinTheme.fontPx(12)
                                font.family: "DejaVu Sans Mono"
                                font.pixelSize: NorvalinTheme.fontPx(20)
                                font.weight: Font.Bold
                                color: NorvalinTheme.onSurface
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: figure.modelData.label
                                font.pixelSize: NorvalinTheme.fontPx(12)
                                color: NorvalinTheme.muted
                            }
                        }
                    }
                }
                SmallText {
                    objectName: "latestLine"
                    Layout.fillWidth: true
                    text: page.ping.latestLine
                    wrapMode: Text.WordWrap
                    color: NorvalinTheme.onSurface
                }
            }
        }

        // How the probe works.
        ColumnLayout {
            objectName: "methodNote"
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 10
            Repeater {
                model: page.ping.methodNote
                delegate: NoteText {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    font.pixelSize: NorvalinTheme.fontPx(12)
                }
            }
        }
    }
}
