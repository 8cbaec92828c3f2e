import QtQuick
import QtQuick.Controls as Controls
import Fluid.Controls as FluidControls

// Gives the page it sits in its left tool-bar action: back while the page can go back,
// otherwise the menu that opens the narrow window's navigation drawer.
Item {
    id: sidebarActions

    // The page: the nearest ancestor with a tool bar (a page's children live in its content
    // item, so the page is not the parent itself).
    property var page: {
        for (let item = parent; item; item = item.parent) {
            if (item.leftAction !== undefined && item.appBar !== undefined)
                return item
        }
        return null
    }
    property var actionBarHeight: undefined
    property bool noBack: false
    property var window: Controls.ApplicationWindow.window
    readonly property bool actsAsBack: page !== null && page.canGoBack && !noBack
    readonly property alias action: leftAction
    readonly property bool drawerShown: window && window.leftSidebar
                                        ? window.leftSidebar.opened === true : false

    function pageSetup() {
        if (!page)
            return
        page.leftAction = leftAction
        if (actionBarHeight !== undefined)
            page.appBar.implicitHeight = actionBarHeight
    }

    onPageChanged: pageSetup()
    Component.onCompleted: pageSetup()

    FluidControls.Action {
        id: leftAction
        objectName: "sidebarAction"

        icon.name: sidebarActions.actsAsBack ? "navigation/arrow_back" : "navigation/menu"
        text: sidebarActions.actsAsBack ? qsTr("Назад") : qsTr("Меню")
        // No tip while the drawer is open: the mouse stays on the button after the click
        // that opened it, and the tip would lie over the drawer's first entries and take
        // their clicks.
        toolTip: sidebarActions.actsAsBack ? qsTr("Назад")
                 : sidebarActions.drawerShown ? "" : qsTr("Меню навигации")
        visible: sidebarActions.actsAsBack
                 || (sidebarActions.window ? sidebarActions.window.mobileAspect === true : false)
        // Only the current page's action listens, and only while it goes back: the window's
        // own Back shortcut serves the other cases, and two listeners would cancel each other.
        shortcut: sidebarActions.actsAsBack && sidebarActions.page.visible ? StandardKey.Back : ""
        onTriggered: {
            if (sidebarActions.actsAsBack)
                sidebarActions.page.pop()
            else if (sidebarActions.window && sidebarActions.window.leftSidebar)
                sidebarActions.window.leftSidebar.open()
        }
    }
}
