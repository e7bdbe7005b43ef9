import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvalin

// A page with the application's bar: a back arrow (except on the first page) and a title.
// Going back (the arrow, Escape) closes the page, unless it sets `handlesBack` and decides
// itself on `backRequested`.
Page {
    id: page
    property bool showBack: StackView.index > 0
    property bool handlesBack: false
    // Buttons at the right end of the bar.
    property alias barActions: actionRow.data
    signal backRequested()
    // Says text to a screen reader without moving the focus (StatusAnnouncer); `urgent` for
    // an error or an alert.
    function announce(text: string, urgent: bool) {
        announcer.say(text, urgent)
    }

    function goBack() {
        if (handlesBack) backRequested()
        else if (StackView.view && StackView.index > 0) StackView.view.pop()
    }

    background: Rectangle { color: NorvalinTheme.background }

    StatusAnnouncer {
        id: announcer
        objectName: "announcer"
        z: -1
    }

    header: ToolBar {
        Material.background: NorvalinTheme.background
        Material.foreground: NorvalinTheme.onSurface
        Material.elevation: 0
        height: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: page.showBack ? 4 : 20
            anchors.rightMargin: 12
            spacing: 4
            BarButton {
                visible: page.showBack
                icon.source: "qrc:/assets/icons/back.svg"
                icon.color: NorvalinTheme.onSurface
                Accessible.name: qsTr("Back")
                onClicked: page.goBack()
            }
            Label {
                Layout.fillWidth: true
                text: page.title
                font.pixelSize: NorvalinTheme.fontPx(20)
                font.weight: Font.DemiBold
                color: NorvalinTheme.onSurface
                elide: Text.ElideRight
            }
            Row {
                id: actionRow
                spacing: 4
            }
        }
    }
}
