import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvalin

// The application window: one stack of pages with the home page at the bottom.
ApplicationWindow {
    id: window
    title: "Norvalin"
    width: 960
    height: 760
    minimumWidth: 420
    minimumHeight: 560
    visible: true
    color: NorvalinTheme.background

    Material.theme: Material.Dark
    Material.primary: NorvalinTheme.primary
    Material.accent: NorvalinTheme.primary
    Material.background: NorvalinTheme.background
    Material.foreground: NorvalinTheme.onSurface

    readonly property alias stack: stack

    // Screens available from the home page, by tool name.
    readonly property var toolScreens: ({ internet: internetTestScreen, devices: devicesScreen, ping: pingMonitorScreen, history: historyScreen, settings: settingsScreen, monitor: monitorScreen })

    function push(component, properties) {
        return stack.push(component, properties || {})
    }
    function replace(component, properties) {
        return stack.replace(stack.currentItem, component, properties || {})
    }
    function popToFirst() {
        stack.pop(null)
    }
    // The top page's own way back (a running test is cancelled first).
    function back() {
        if (stack.depth > 1) goBackFrom(stack.currentItem)
    }
    // Every page on the stack is a ScreenPage; the stack knows them only as items.
    function goBackFrom(page: ScreenPage) {
        page.goBack()
    }

    Shortcut {
        sequence: "Escape"
        enabled: stack.depth > 1 && !window.Overlay.overlay.children.length
        onActivated: window.back()
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        focus: true
        initialItem: ServerLifecycleGate {
            controller: NorvalinApp.serverController
            HomeScreen {
                id: home
                anchors.fill: parent
                store: NorvalinApp.history
                onOpenDiscovery: window.push(discoveryScreen)
                onOpenServer: window.push(serverScreen)
                onOpenTool: (name) => window.push(window.toolScreens[name])
            }
        }
    }

    // The client role as every client page sees it.
    ClientScreenState {
        id: clientState
        objectName: "clientState"
        controller: NorvalinApp.clientController
    }

    // Each server page has a state object of its own: its end stops the server role.
    Component {
        id: serverScreen
        ServerScreen {
            server: ServerScreenState {
                controller: NorvalinApp.serverController
            }
        }
    }
    // Qt 6.4 has no bound component scopes: ids of the enclosing file are reached unqualified here.
    // qmllint disable unqualified
    Component {
        id: discoveryScreen
        DiscoveryScreen {
            client: clientState
            onStartTest: window.push(liveTestScreen)
        }
    }
    Component {
        id: liveTestScreen
        LiveTestScreen {
            client: clientState
            onShowResult: window.replace(resultScreen)
            onCloseRequested: stack.pop()
        }
    }
    Component {
        id: resultScreen
        ResultScreen {
            client: clientState
            onTestAgain: window.replace(liveTestScreen)
            onDone: window.popToFirst()
            onCloseRequested: stack.pop()
        }
    }
    // The internet test: a state per page, over the shared controller.
    Component {
        id: internetTestScreen
        InternetTestScreen {
            internet: InternetTestScreenState {
                controller: NorvalinApp.internetController
                settings: NorvalinApp.settings
            }
            onShowResult: window.replace(internetResultScreen)
            onCloseRequested: stack.pop()
        }
    }
    Component {
        id: internetResultScreen
        InternetResultScreen {
            result: InternetResultScreenState { controller: NorvalinApp.internetController }
            settings: NorvalinApp.settings
            onTestAgain: window.replace(internetTestScreen)
            onDone: window.popToFirst()
            onOpenLanTest: window.push(discoveryScreen)
        }
    }
    // The devices page: a Norvalin server found there is tested on the live page.
    Component {
        id: devicesScreen
        DevicesScreen {
            devices: DevicesScreenState { sources: NorvalinApp.devicesSources }
            onOpenLiveTest: window.push(liveTestScreen)
        }
    }
    Component {
        id: historyScreen
        HistoryScreen {
            history: HistoryScreenState { store: NorvalinApp.history }
            onOpenMonitor: window.push(monitorScreen)
        }
    }
    Component {
        id: monitorScreen
        MonitorScreen {
            monitor: MonitorScreenState {
                settings: NorvalinApp.settings
                sessions: NorvalinApp.monitorSessions
            }
        }
    }
    Component {
        id: settingsScreen
        SettingsScreen {
            settings: SettingsScreenState {
                settings: NorvalinApp.settings
                store: NorvalinApp.history
            }
            onOpenAbout: window.push(aboutScreen)
        }
    }
    Component {
        id: aboutScreen
        AboutScreen {}
    }
    // The ping monitor: its state, and the monitor in it, end with the page.
    Component {
        id: pingMonitorScreen
        PingMonitorScreen { ping: PingScreenState { monitors: NorvalinApp.pingMonitors } }
    }
    // qmllint enable unqualified

    // Whenever a page above the home page closes, the home page is shown again, with the
    // keyboard focus back on the control that opened the page (the gate around the home
    // page is no focus scope, so the stack cannot hand it on by itself).
    Connections {
        target: stack
        function onDepthChanged() {
            if (stack.depth === 1) home.refreshPreview()
        }
        // After the transition, when the stack has placed the focus itself.
        function onBusyChanged() {
            if (!stack.busy && stack.depth === 1) home.forceActiveFocus(Qt.TabFocusReason)
        }
    }
}
