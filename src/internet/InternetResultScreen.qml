import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The finished internet test: the four figures, this device's link, where the bottleneck
// is, the latency under load, which location answered and the measurement details.
ScreenPage {
    id: page
    title: qsTr("Internet Result")
    objectName: "internetResultScreen"

    required property InternetResultScreenState result
    // For "About this test".
    property SettingsService settings
    signal testAgain()
    signal done()
    signal openLanTest()

    barActions: [
        BarButton {
            objectName: "aboutButton"
            visible: page.result.hasResult
            icon.source: "qrc:/assets/icons/info.svg"
            icon.color: NorvalinTheme.onSurface
            Accessible.name: qsTr("About this test")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("About this test")
            onClicked: InternetDisclosure.showInfo(page, page.settings)
        }
    ]

    // The finished test is read out once the page is shown.
    Component.onCompleted: if (result.hasResult)
                               announce(qsTr("Internet test finished. Download %1, upload %2, ping %3, jitter %4")
                                        .arg(result.downloadText).arg(result.uploadText).arg(result.pingText).arg(result.jitterText), false)

    PageBody {
        id: flick
        visible: page.result.hasResult
        boundsBehavior: Flickable.StopAtBounds
        topRoom: 12
        spacing: 12

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            rowSpacing: 12
            StatTile { objectName: "downloadTile"; label: qsTr("Download"); text: page.result.downloadText }
            StatTile { objectName: "uploadTile"; label: qsTr("Upload"); text: page.result.uploadText }
            StatTile { objectName: "pingTile"; label: qsTr("Ping"); text: page.result.pingText }
            StatTile { objectName: "jitterTile"; label: qsTr("Jitter"); text: page.result.jitterText }
        }

        SurfaceCard {
            Layout.fillWidth: true
            padding: 14
            contentItem: LinkChip {
                objectName: "linkChip"
                label: qsTr("This device")
                link: page.result.link
                compact: false
            }
        }

        // Where is the bottleneck?
        Pane {
            id: bottleneck
            objectName: "bottleneckCard"
            Layout.fillWidth: true
            padding: 18
            background: Rectangle {
                radius: 16
                color: NorvalinTheme.surface
                border.width: page.result.decided ? 2 : 1
                border.color: page.result.decided ? NorvalinTheme.primary : NorvalinTheme.outline
            }
            contentItem: ColumnLayout {
                spacing: 10
                RowLayout {
                    objectName: "pendingRow"
                    visible: !page.result.assessed
                    spacing: 12
                    BusyIndicator {
                        visible: page.result.finalizing
                        running: visible
                        implicitWidth: 28
                        implicitHeight: 28
                    }
                    Label {
                        objectName: "pendingText"
                        Layout.fillWidth: true
                        text: page.result.pendingText
                        wrapMode: Text.WordWrap
                        font.pixelSize: NorvalinTheme.fontPx(14)
                        color: NorvalinTheme.muted
                    }
                }
                RowLayout {
                    visible: page.result.assessed
                    spacing: 10
                    Image {
                        cache: false
                        source: page.result.decided ? "qrc:/assets/icons/insights.svg" : "qrc:/assets/icons/question.svg"
                        sourceSize.width: 22
                        sourceSize.height: 22
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Where is the bottleneck?")
                        wrapMode: Text.WordWrap
                        font.pixelSize: NorvalinTheme.fontPx(15)
                        font.weight: Font.DemiBold
                        color: NorvalinTheme.onSurface
                    }
                }
                Label {
                    objectName: "sentence"
                    visible: page.result.assessed
                    Layout.fillWidth: true
                    text: page.result.sentence
                    wrapMode: Text.WordWrap
                    font.pixelSize: NorvalinTheme.fontPx(18)
                    font.weight: Font.Bold
                    lineHeight: 1.2
                    color: NorvalinTheme.onSurface
                }
                NoteText {
                    objectName: "evidence"
                    visible: page.result.assessed
                    Layout.fillWidth: true
                    text: page.result.evidence
                    color: NorvalinTheme.onSurface
                }
                NoteText {
                    objectName: "wirelessNote"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: page.result.wirelessNote
                    color: NorvalinTheme.warning
                }
                NoteText {
                    objectName: "causeNote"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: page.result.causeNote
                }
                NoteText {
                    objectName: "matchNote"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: page.result.matchNote
                }
                NvButton {
                    objectName: "lanTestButton"
                    visible: page.result.offersLanTest
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    quiet: true
                    text: qsTr("Run a LAN test")
                    onClicked: page.openLanTest()
                }
            }
        }

        // Latency under load.
        SurfaceCard {
            objectName: "bufferbloatCard"
            Layout.fillWidth: true
            contentItem: ColumnLayout {
                spacing: 10
                RowLayout {
                    spacing: 16
                    Rectangle {
                        objectName: "gradeBadge"
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 60
                        implicitHeight: 60
                        radius: 12
                        color: Qt.rgba(page.result.gradeColor.r, page.result.gradeColor.g, page.result.gradeColor.b, 0.12)
                        border.width: 2
                        border.color: page.result.gradeColor
                        Accessible.role: Accessible.StaticText
                        //: %1 is the letter grade of latency under load, A to F.
                        Accessible.name: qsTr("Grade %1").arg(page.result.gradeLetter)
                        Label {
                            objectName: "gradeLetter"
                            anchors.centerIn: parent
                            text: page.result.gradeLetter
                            font.pixelSize: NorvalinTheme.fontPx(30)
                            font.weight: Font.Bold
                            color: page.result.gradeColor
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            text: qsTr("Latency under load")
                            font.pixelSize: NorvalinTheme.fontPx(15)
                            font.weight: Font.DemiBold
                            color: NorvalinTheme.onSurface
                        }
                        Label {
                            objectName: "headline"
                            Layout.fillWidth: true
                            text: page.result.headline
                            wrapMode: Text.WordWrap
                            font.pixelSize: NorvalinTheme.fontPx(14)
                            lineHeight: 1.2
                            color: NorvalinTheme.onSurface
                        }
                        NoteText {
                            objectName: "gradeDescription"
                            visible: text.length > 0
                            Layout.fillWidth: true
                            text: page.result.gradeDescription
                        }
                    }
                }
                SmallText {
                    objectName: "responsiveness"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: page.result.responsiveness
                    wrapMode: Text.WordWrap
                    color: NorvalinTheme.primary
                }
                NoteText {
                    objectName: "breakdown"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: page.result.breakdown
                    font.family: "DejaVu Sans Mono"
                    font.pixelSize: NorvalinTheme.fontPx(12)
                }
            }
        }

        // How the test went over time.
        SurfaceCard {
            objectName: "plotsCard"
            visible: page.result.series.hasRate || page.result.series.hasLatency
            Layout.fillWidth: true
            contentItem: SpeedPlots { // qmllint disable deferred-property-id
                objectName: "resultPlots"
                series: page.result.series
            }
        }

        // Which service location answered.
        SurfaceCard {
            objectName: "contextCard"
            Layout.fillWidth: true
            contentItem: ColumnLayout {
                spacing: 8
                Label {
                    objectName: "contextLine"
                    Layout.fillWidth: true
                    text: page.result.contextLine
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font.pixelSize: NorvalinTheme.fontPx(14)
                    color: NorvalinTheme.onSurface
                }
                NoteText {
                    objectName: "contextNote"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: page.result.contextNote
                }
            }
        }

        // Measurement details, closed at first.
        SurfaceCard {
            objectName: "detailsCard"
            Layout.fillWidth: true
            padding: 0
            contentItem: ColumnLayout { // qmllint disable deferred-property-id
                spacing: 0
                ItemDelegate {
                    id: detailsToggle
                    objectName: "detailsToggle"
                    Layout.fillWidth: true
                    checkable: true
                    padding: 18
                    text: qsTr("Measurement details")
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.checkable: true
                    Accessible.checked: checked
                    Accessible.onPressAction: toggle()
                    contentItem: RowLayout {
                        spacing: 8
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Measurement details")
                            font.pixelSize: NorvalinTheme.fontPx(15)
                            font.weight: Font.DemiBold
                            color: NorvalinTheme.onSurface
                        }
                        Image {
                            cache: false
                            source: "qrc:/assets/icons/chevron.svg"
                            sourceSize.width: 18
                            sourceSize.height: 18
                            rotation: detailsToggle.checked ? 90 : 0
                        }
                    }
                }
                ColumnLayout {
                    objectName: "detailLines"
                    visible: detailsToggle.checked
                    Layout.fillWidth: true
                    Layout.leftMargin: 18
                    Layout.rightMargin: 18
                    Layout.bottomMargin: 18
                    spacing: 6
                    Repeater {
                        model: page.result.detailLines
                        delegate: SmallText {
                            required property string modelData
                            Layout.fillWidth: true
                            text: modelData
                            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                            color: NorvalinTheme.onSurface
                        }
                    }
                    NoteText {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        text: page.result.detailsNote
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 12
            NvButton {
                objectName: "testAgainButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                quiet: true
                text: qsTr("Test Again")
                onClicked: {
                    page.result.reset()
                    page.testAgain()
                }
            }
            NvButton {
                objectName: "doneButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                //: Button: leave the result page.
                text: qsTr("Done")
                onClicked: {
                    page.result.reset()
                    page.done()
                }
            }
        }
    }
}
