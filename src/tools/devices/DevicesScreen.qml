import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The devices on the local network: a scan starts when the page opens; the bar's refresh
// runs another. Each Norvalin server found can be tested from its card.
ScreenPage {
    id: page
    title: qsTr("Devices")
    objectName: "devicesScreen"

    required property DevicesScreenState devices
    // A test was started from a card.
    signal openLiveTest()

    Component.onCompleted: devices.start()
    Connections {
        target: page.devices
        function onLiveTestRequested() { page.openLiveTest() }
    }

    readonly property bool failed: devices.failure !== DevicesScreenState.None

    barActions: [
        BarButton {
            objectName: "rescanButton"
            enabled: !page.devices.scanning
            icon.source: "qrc:/assets/icons/refresh.svg"
            icon.color: enabled ? NorvalinTheme.onSurface : NorvalinTheme.muted
            opacity: enabled ? 1 : 0.4
            Accessible.name: qsTr("Scan again")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Scan again")
            onClicked: page.devices.rescan()
        }
    ]

    PageBody {
        id: flick
        boundsBehavior: Flickable.StopAtBounds
        maxWidth: 720
        spacing: 12

        ColumnLayout {
            objectName: "progressArea"
            visible: page.devices.scanning
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            spacing: 10
            Label {
                objectName: "progressText"
                Layout.fillWidth: true
                text: page.devices.progressText
                wrapMode: Text.WordWrap
                font.pixelSize: NorvalinTheme.fontPx(14)
                color: NorvalinTheme.onSurface
            }
            Rectangle {
                Layout.fillWidth: true
                height: 8
                radius: 4
                color: NorvalinTheme.outline
                Rectangle {
                    objectName: "progressFill"
                    width: parent.width * page.devices.progressFraction
                    height: parent.height
                    radius: 4
                    color: NorvalinTheme.primary
                }
            }
        }

        NoticeCard {
            objectName: "failureCard"
            visible: page.failed
            Layout.fillWidth: true
            icon: "qrc:/assets/icons/error.svg"
            title: page.devices.failureTitle
            body: page.devices.failureText
        }

        NoticeCard {
            objectName: "namesLimitedNotice"
            visible: !page.failed && page.devices.namesLimited
            Layout.fillWidth: true
            icon: "qrc:/assets/icons/info.svg"
            title: page.devices.namesLimitedTitle
            body: page.devices.namesLimitedText
        }
        NoticeCard {
            objectName: "blockedNotice"
            visible: !page.failed && page.devices.probesBlocked
            Layout.fillWidth: true
            icon: "qrc:/assets/icons/warning.svg"
            title: page.devices.blockedTitle
            body: page.devices.blockedText
        }
        NoticeCard {
            objectName: "nothingElseNotice"
            visible: !page.failed && page.devices.nothingElse
            Layout.fillWidth: true
            icon: "qrc:/assets/icons/info.svg"
            title: page.devices.nothingElseTitle
            body: page.devices.nothingElseText
        }

        Repeater {
            objectName: "deviceCards"
            model: page.devices.devices
            delegate: SurfaceCard {
                id: card
                required property int index
                required property string address
                required property string title
                required property bool named
                required property string addressLine
                required property string answerLine
                required property string hardwareLine
                required property int kind
                required property bool testable
                objectName: "device_" + address
                Layout.fillWidth: true
                padding: 16
                contentItem: RowLayout {
                    spacing: 14
                    Image {
                        cache: false
                        Layout.alignment: Qt.AlignTop
                        source: card.kind === DeviceListModel.ThisDevice ? "qrc:/assets/icons/phone.svg"
                              : card.kind === DeviceListModel.NorvalinServer ? "qrc:/assets/icons/speedometer.svg"
                              : "qrc:/assets/icons/devices_muted.svg"
                        sourceSize.width: 28
                        sourceSize.height: 28
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        Label {
                            objectName: "deviceTitle"
                            Layout.fillWidth: true
                            text: card.title
                            wrapMode: Text.Wrap
                            font.pixelSize: NorvalinTheme.fontPx(16)
                            font.weight: Font.DemiBold
                            font.italic: !card.named
                            color: card.named ? NorvalinTheme.onSurface : NorvalinTheme.muted
                        }
                        SmallText {
                            objectName: "deviceAddressLine"
                            Layout.fillWidth: true
                            text: card.addressLine
                            wrapMode: Text.Wrap
                            color: NorvalinTheme.muted
                        }
                        SmallText {
                            objectName: "deviceAnswerLine"
                            Layout.fillWidth: true
                            text: card.answerLine
                            wrapMode: Text.Wrap
                            color: NorvalinTheme.onSurface
                        }
                        Label {
                            objectName: "deviceHardwareLine"
                            visible: text.length > 0
                            Layout.fillWidth: true
                            text: card.hardwareLine
                            wrapMode: Text.Wrap
                            font.pixelSize: NorvalinTheme.fontPx(12)
                            color: NorvalinTheme.muted
                        }
                    }
                    NvButton {
                        objectName: "testButton"
                        visible: card.testable
                        Layout.alignment: Qt.AlignVCenter
                        implicitHeight: 40
                        leftPadding: 18
                        rightPadding: 20
                        //: The button on a device card that starts a speed test against that device.
                        text: qsTr("Test")
                        //: %1 is the device's name.
                        Accessible.name: qsTr("Test %1").arg(card.title)
                        icon.source: "qrc:/assets/icons/play.svg"
                        icon.width: 16
                        icon.height: 16
                        // Qt 6.4 has no bound component scopes: the page is reached unqualified from the delegate.
                        onClicked: page.devices.testDevice(card.index) // qmllint disable unqualified
                    }
                }
            }
        }

        NoteText {
            objectName: "methodNote"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: page.devices.methodNote
            font.pixelSize: NorvalinTheme.fontPx(12)
            lineHeight: 1.3
        }
    }
}
