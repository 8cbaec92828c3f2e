import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as Controls
import Fluid.Controls as FluidControls
import VuraroduRozovedo 1.0 as EM
import Backend 1.0
import mainView 1.0
import screens 1.0 as Screens
import schedule 1.0 as Schedule
import blueprints 1.0 as Blueprints

// The administrative screens under four tabs: schedules, server, client and action
// blueprints. Only the client's settings work without a server; the other tabs wait for the
// connection, and a new connection opens the schedules. A screen holding edits not saved is
// left for another tab, or by the window for another page, once the operator chose to save,
// discard or stay.
FluidControls.Page {
    id: root

    // A schedule to open in the Schedules tab, set through the navigator.
    property string showSchedule: ""
    readonly property alias tabs: tabs
    readonly property bool connected: Backend.status === Backend.Connected
    // The tab whose screen is shown: the tab bar's choice once the screen shown before let go.
    property int shownTab: 0
    readonly property var currentScreen: {
        const holder = [schedulesScreen, serverScreen, clientScreen, blueprintsScreen][shownTab]
        return holder ? holder.screen : null
    }
    // The screens in the order of their tabs, null while one is not made.
    readonly property var screens: [schedulesScreen.screen, serverScreen.screen, clientScreen.screen,
                                    blueprintsScreen.screen]
    // Every screen's edits, shown or not, and those a screen holds without an editor for them
    // (its `heldEdits`: the blueprint editor's kept over a lost connection): the page's close,
    // the window's and another page ask about each of them.
    readonly property bool hasUnsavedEdits: [0, 1, 2, 3].some(tab => holdsEdits(tab))
    // The shown screen's controls at the window's bottom, which the window's messages leave
    // free for presses.
    readonly property var messagesKeepClear: currentScreen && currentScreen.messagesKeepClear
                                             ? currentScreen.messagesKeepClear : []

    function holdsEdits(tab) {
        const screen = screens[tab]
        if (!screen)
            return false
        return screen.hasUnsavedEdits === true
               || (!!screen.heldEdits && screen.heldEdits.hasUnsavedEdits === true)
    }

    // The tab the connection state asks for: the schedules once connected, else the client.
    // A tab holding edits stays shown, with them, through the connection's changes: only the
    // operator leaves it, through the question. So does a tab with a form open over its screen
    // (a gateway's, an account's): the form stays over the screen it was opened on.
    function followConnection() {
        if (holdsEdits(shownTab) || EM.OpenForms.over(screens[shownTab]))
            return
        shownTab = connected ? 0 : 2
        tabs.currentIndex = shownTab
    }

    // Takes the step once the screen of that tab may give its edits up.
    function confirmLeaveScreen(tab, step, stay) {
        const screen = screens[tab]
        if (screen && typeof screen.confirmLeaveView === "function")
            screen.confirmLeaveView(step, stay)
        else
            step()
    }

    // Takes the step once the edits of the page may go, the shown screen's asked first; the
    // window calls it before it shows another page or closes. Staying with any stays.
    function confirmLeave(step, stay) {
        const order = [shownTab].concat([0, 1, 2, 3].filter(tab => tab !== shownTab))
        const askFrom = function (at) {
            const next = order.findIndex((tab, index) => index >= at && holdsEdits(tab))
            if (next < 0)
                step()
            else
                confirmLeaveScreen(order[next], function () { askFrom(next + 1) }, stay)
        }
        askFrom(0)
    }

    title: qsTr("Настройки")
    actions: currentScreen && currentScreen.globalActions !== undefined ? currentScreen.globalActions : []

    // The tab follows each change of the connection by assignment, so that it keeps doing so
    // after a schedule request or a tab chosen by hand; logging in again for a change of
    // language leaves the operator on the tab the change was saved on.
    onConnectedChanged: {
        const window = Controls.ApplicationWindow.window
        if (!(window && window.languageRelogin === true))
            followConnection()
    }
    Component.onCompleted: followConnection()

    Connections {
        target: tabs

        function onCurrentIndexChanged() {
            const wanted = tabs.currentIndex
            if (wanted === root.shownTab)
                return
            root.confirmLeaveScreen(root.shownTab, function () {
                root.shownTab = wanted
                tabs.currentIndex = wanted
            }, function () {
                tabs.currentIndex = root.shownTab
            })
        }
    }

    onShowScheduleChanged: {
        if (showSchedule === "")
            return
        tabs.currentIndex = 0
        if (schedulesScreen.screen)
            schedulesScreen.screen.followUid = showSchedule
    }

    appBar.customContent: RowLayout {
        anchors.fill: parent
        spacing: 42

        FluidControls.TitleLabel {
            objectName: "settingsTitle"
            level: 2
            Layout.alignment: Qt.AlignVCenter
            text: root.title
            visible: !(Controls.ApplicationWindow.window
                       && Controls.ApplicationWindow.window.mobileAspect === true)
        }

        EM.TabBar {
            id: tabs
            objectName: "settingsTabs"
            // A tab pressed while edits wait for their question is not shown yet.
            shownIndex: root.shownTab

            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            implicitWidth: width
            clip: true

            Controls.TabButton {
                objectName: "settingsTab_schedules"
                text: qsTr("Расписания")
                enabled: root.connected
                width: Math.max(implicitWidth, 96)
            }
            Controls.TabButton {
                objectName: "settingsTab_server"
                text: qsTr("Сервер")
                enabled: root.connected
                width: Math.max(implicitWidth, 96)
            }
            Controls.TabButton {
                objectName: "settingsTab_client"
                text: qsTr("Клиент")
                width: Math.max(implicitWidth, 96)
            }
            Controls.TabButton {
                objectName: "settingsTab_blueprints"
                text: qsTr("Схемы действий")
                enabled: root.connected
                width: Math.max(implicitWidth, 96)
            }
        }
    }

    // The tabs not shown lie beside the shown one, out of sight but not hidden: Tab would walk
    // on into their fields and leave the keyboard in a tab that is not shown. Only the shown
    // tab takes part.
    component TabScreen: ScreenLoader {
        enabled: Controls.SwipeView.isCurrentItem
    }

    TarvikSidebarActions {
        page: root
    }

    Controls.SwipeView {
        id: swipeView
        objectName: "settingsSwipeView"

        anchors.fill: parent
        interactive: false
        clip: true
        currentIndex: root.shownTab
        // No stop of its own: Tab on it would go to the field of the tab that had the keyboard
        // last, past everything before it, instead of walking through the tab's fields.
        activeFocusOnTab: false

        TabScreen {
            id: schedulesScreen
            objectName: "schedulesScreen"
            // A request made while the page was being created.
            onLoaded: {
                if (screen && root.showSchedule !== "")
                    screen.followUid = root.showSchedule
            }

            Schedule.SchedulesScreen {}
        }
        TabScreen {
            id: serverScreen
            objectName: "serverSettingsScreen"

            Screens.SettingsScreen {}
        }
        TabScreen {
            id: clientScreen
            objectName: "clientSettingsScreen"

            Screens.ClientSettingsScreen {}
        }
        TabScreen {
            id: blueprintsScreen
            objectName: "blueprintEditor"

            Blueprints.BlueprintEditor {}
        }
    }
}
