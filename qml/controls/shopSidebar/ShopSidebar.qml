import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Core 1.0 as FluidCore

// The frame of the plan editor's right-hand sidebar. On a wide window its content sits in a
// panel docked to the parent's right edge that slides in while plan edit mode is on; on a
// narrow one (or with `mobile` set) the same content object moves into a modal drawer that the
// page opens. The content is moved between the two, never recreated, so it keeps its state.
Item {
    id: root

    property bool mobile: Window.window && Window.window.mobileAspect !== undefined
                          ? Window.window.mobileAspect : false
    default property alias shopControls: loader.sourceComponent
    property alias color: desktopSidebar.color
    property color headerColor: Qt.rgba(1, 1, 1, 1)
    readonly property alias item: loader.item
    property alias mobileSidebar: mobileSidebar
    property alias desktopSidebar: desktopSidebar

    anchors.top: parent ? parent.top : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.rightMargin: desktopSidebar.extended ? 0 : -width
    width: loader.implicitWidth

    Behavior on anchors.rightMargin {
        SmoothedAnimation { duration: 200 }
    }

    // Leaving the page hides the sidebar: an open drawer goes with it.
    onVisibleChanged: mobileSidebar.close()

    Rectangle {
        id: desktopSidebar
        objectName: "desktopSidebar"

        property bool extended: !root.mobile && shopController.isEditingEnabled

        anchors.fill: parent
        visible: root.anchors.rightMargin !== -width
        border.width: 1
        border.color: root.Material.dividerColor
        color: root.Material.theme === Material.Light ? "#edf0f3" : root.Material.backgroundColor

        Loader {
            id: loader
            objectName: "shopSidebarLoader"
            anchors.fill: parent
            active: true
            // Moved into the drawer while active, the content would lose the theme it inherits.
            Material.theme: root.Material.theme
        }
    }

    Drawer {
        id: mobileSidebar
        objectName: "mobileSidebar"

        readonly property bool mobile: root.mobile

        parent: root.Overlay.overlay
        edge: Qt.RightEdge
        modal: true
        closePolicy: modal ? Popup.CloseOnPressOutside | Popup.CloseOnEscape : Popup.NoAutoClose
        Material.elevation: modal ? 16 : 0
        dragMargin: 0
        interactive: false
        topPadding: 0
        bottomPadding: 0
        visible: false
        width: Math.min(loader.implicitWidth, (parent ? parent.width : 0) - FluidCore.Device.gridUnit)
        height: {
            const window = root.ApplicationWindow.window
            if (window && window.contentItem) {
                const header = window.header ? window.header.height : 0
                return header + window.contentItem.height - y
            }
            if (root.Window.contentItem)
                return root.Window.contentItem.height - y
            return (parent ? parent.height : 0) - y
        }

        background: Rectangle {
            color: root.Material.primaryColor
        }

        onAboutToShow: interactive = modal
        onAboutToHide: interactive = false
        onMobileChanged: visible = false
    }

    states: State {
        name: "mobile"
        when: root.mobile

        ParentChange {
            target: loader
            parent: mobileSidebar.contentItem
        }
        PropertyChanges {
            target: desktopSidebar
            extended: false
        }
        PropertyChanges {
            target: root
            headerColor: "transparent"
        }
    }
}
