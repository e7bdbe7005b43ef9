import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// The version, Norvalin's licence and the licences of the libraries it is built from.
ScreenPage {
    id: page
    title: qsTr("About")
    objectName: "aboutScreen"

    LicenceListModel { id: licences }

    ListView {
        id: list
        objectName: "licenceList"
        anchors.fill: parent
        clip: true
        spacing: 8
        model: licences
        ScrollIndicator.vertical: ScrollIndicator {}
        readonly property real columnWidth: Math.min(width - 40, 720)

        // Qt 6.4 has no bound component scopes: ids of the enclosing file are reached unqualified here.
        // qmllint disable unqualified
        header: Item {
            width: list.width
            height: head.implicitHeight + 24
            ColumnLayout {
                id: head
                y: 12
                width: list.columnWidth
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                Label {
                    objectName: "aboutVersion"
                    text: licences.versionLine
                    font.pixelSize: NorvalinTheme.fontPx(20)
                    font.weight: Font.DemiBold
                    color: NorvalinTheme.onSurface
                }
                SmallText {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: qsTr("Norvalin measures the speed between your own devices, and your internet connection once you agree.")
                    color: NorvalinTheme.muted
                }
                SurfaceCard {
                    Layout.fillWidth: true
                    contentItem: Label {
                        objectName: "ownLicence"
                        wrapMode: Text.WordWrap
                        text: licences.ownLicence
                        font.pixelSize: NorvalinTheme.fontPx(12)
                        color: NorvalinTheme.onSurface
                    }
                }
                Label {
                    Layout.topMargin: 8
                    text: qsTr("BUILT WITH")
                    font.pixelSize: NorvalinTheme.fontPx(12)
                    font.letterSpacing: 1.5
                    font.weight: Font.DemiBold
                    color: NorvalinTheme.muted
                }
            }
        }
        footer: Item { width: list.width; height: 24 }

        delegate: NvCard {
            id: entry
            required property string name
            required property string licence
            required property string source
            property bool open: false
            objectName: "licence_" + name
            x: (list.width - width) / 2
            width: list.columnWidth
            padding: 14
            text: name
            Accessible.description: licence
            Accessible.checkable: true
            Accessible.checked: open
            onClicked: open = !open
            contentItem: ColumnLayout {
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Label { text: entry.name; font.pixelSize: NorvalinTheme.fontPx(15); font.weight: Font.DemiBold; color: NorvalinTheme.onSurface }
                        Label {
                            Layout.fillWidth: true
                            text: entry.source
                            elide: Text.ElideMiddle
                            font.pixelSize: NorvalinTheme.fontPx(11)
                            color: NorvalinTheme.muted
                        }
                    }
                    Image {
                        cache: false
                        source: "qrc:/assets/icons/expand.svg"
                        rotation: entry.open ? 180 : 0
                        sourceSize.width: 20
                        sourceSize.height: 20
                    }
                }
                Label {
                    visible: entry.open
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: entry.licence
                    textFormat: Text.PlainText
                    font.family: "monospace"
                    font.pixelSize: NorvalinTheme.fontPx(11)
                    color: NorvalinTheme.onSurface
                }
            }
        }
        // qmllint enable unqualified
    }
}
