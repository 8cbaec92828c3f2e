import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FluidControls

// A row of the sidebar's lists: a 40 px circle in the row's colour that turns to the accent
// colour with a check mark while the row is marked, the title and an optional second line, and
// in edit mode a button that opens the row menu. Children declared inside go into the circle,
// under the check mark.
FluidControls.ListItem {
    id: row

    property bool marked: false
    // The circle's colour while the row is not marked.
    property color fill: Qt.rgba(0.8, 0.8, 0.8, 1)
    // The check mark; the buttons list shows it only in edit mode.
    property bool showCheck: marked
    property bool showMenuButton: false
    property bool backgroundVisible: true
    readonly property alias circle: circle
    default property alias circleContent: circleContent.data

    signal menuClicked(Item button)

    highlighted: marked

    Binding {
        target: row.background
        property: "visible"
        value: row.backgroundVisible
    }

    leftItem: Rectangle {
        id: circle
        objectName: "rowCircle"
        width: 40
        height: 40
        radius: 20
        border.width: 1
        border.color: row.Material.dividerColor
        color: row.marked ? (row.Material.theme === Material.Light ? row.Material.accentColor
                                                                  : row.Material.switchCheckedHandleColor)
                          : row.fill

        Behavior on color {
            ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }

        Item {
            id: circleContent
            anchors.fill: parent
        }

        FluidControls.Icon {
            objectName: "rowCheckMark"
            anchors.centerIn: parent
            name: "action/done"
            Material.theme: Material.Dark
            color: Material.iconColor
            opacity: row.showCheck ? 1 : 0
            visible: opacity !== 0

            Behavior on opacity {
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
        }
    }

    rightItem: ToolButton {
        id: menuButton
        objectName: "rowMenuButton"
        icon.source: FluidControls.Utils.iconUrl("navigation/more_vert")
        visible: row.showMenuButton
        enabled: row.showMenuButton
        onClicked: row.menuClicked(menuButton)
    }
}
