import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore

// A page's bar: the left action, the title or custom content, at most maxActionCount
// visible actions as buttons and the rest in an overflow menu.
Controls.ToolBar {
    id: appBar

    property string title
    property Action leftAction
    property list<Action> actions
    property int maxActionCount: 3
    property Item customContent
    readonly property var visibleActions: {
        const result = []
        for (let i = 0; i < actions.length; ++i) {
            if (actions[i] && actions[i].visible)
                result.push(actions[i])
        }
        return result
    }
    readonly property var shownActions: visibleActions.length > maxActionCount
                                        ? visibleActions.slice(0, maxActionCount) : visibleActions
    readonly property var overflowActions: visibleActions.length > maxActionCount
                                           ? visibleActions.slice(maxActionCount) : []

    implicitHeight: 56
    Material.elevation: 2
    // Light text on a dark bar, the theme's text colour on a light one (the window's light
    // theme has a near-white primary colour).
    Material.foreground: Color.isDarkColor(Material.primary) ? "white" : Material.primaryTextColor
    leftPadding: 4
    rightPadding: 4

    // The Material tool bar's background, its shadow drawn as a picture rather than through
    // the style's layer and shader programs.
    background: Rectangle {
        implicitHeight: 48
        color: appBar.Material.toolBarColor

        FluidCore.ElevationShadow {
            anchors.fill: parent
            z: -1
            elevation: appBar.Material.elevation
            fullWidth: true
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        FluidControls.ToolButton {
            objectName: "leftActionButton"
            visible: appBar.leftAction !== null && appBar.leftAction.visible
            icon.source: appBar.leftAction ? (appBar.leftAction.icon.source.toString() !== ""
                                              ? appBar.leftAction.icon.source
                                              : Utils.iconUrl(appBar.leftAction.icon.name)) : ""
            icon.color: Material.foreground
            enabled: appBar.leftAction !== null && appBar.leftAction.enabled
            toolTip: appBar.leftAction ? appBar.leftAction.toolTip : ""
            onClicked: appBar.leftAction.trigger(this)
        }

        TitleLabel {
            objectName: "appBarTitle"
            text: appBar.title
            color: Material.foreground
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            leftPadding: appBar.leftAction ? 8 : 12
            visible: appBar.customContent === null
            Layout.fillWidth: true
        }

        Item {
            visible: appBar.customContent !== null
            Layout.fillWidth: true
            Layout.fillHeight: true
            children: appBar.customContent ? [appBar.customContent] : []
        }

        // The buttons sit in a row of their own: Qt 6.4's layouts keep a pointer to a
        // repeated item that is destroyed while the bar is hidden (a page's actions change
        // while another page is shown), and crash on the next arrangement.
        Row {
            Layout.fillHeight: true

            Repeater {
                model: appBar.shownActions

                FluidControls.ToolButton {
                    required property var modelData
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    icon.source: modelData.icon.source.toString() !== "" ? modelData.icon.source
                                                                         : Utils.iconUrl(modelData.icon.name)
                    // An action's own colour (accent, red for removal) where it gives one.
                    icon.color: modelData.icon.color.a > 0 ? modelData.icon.color : Material.foreground
                    enabled: modelData.enabled
                    toolTip: modelData.toolTip || modelData.text
                    onClicked: modelData.trigger(this)
                }
            }
        }

        FluidControls.ToolButton {
            id: overflowButton
            objectName: "appBarOverflowButton"
            visible: appBar.overflowActions.length > 0
            icon.source: Utils.iconUrl("navigation/more_vert")
            icon.color: Material.foreground
            onClicked: overflowMenu.open()

            Controls.Menu {
                id: overflowMenu
                objectName: "overflowMenu"
                y: overflowButton.height

                Repeater {
                    model: appBar.overflowActions

                    Controls.MenuItem {
                        required property var modelData
                        text: modelData.text
                        enabled: modelData.enabled
                        onTriggered: modelData.trigger(this)
                    }
                }
            }
        }
    }
}
