import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import mainView 1.0

// Every row of any list model with all its roles and their values as JSON: a tool for
// inspecting the client's models, reached through the main window's showDebugModel. A role
// named "password" shows masked, here and in the log.
FluidControls.Page {
    id: root

    property var model

    title: qsTr("Debug")

    // The row as shown and logged: every role's value, a password's masked.
    function shownRow(row) {
        const values = proxyModel.get(row)
        const shown = {}
        for (const role in values)
            shown[role] = role === "password" && values[role] !== "" ? "********" : values[role]
        return shown
    }

    TarvikSidebarActions {
        page: root
    }

    SortFilterProxyModel {
        id: proxyModel
        sourceModel: root.model ?? null
    }

    ListView {
        id: list
        objectName: "debugList"
        anchors.fill: parent
        implicitWidth: 240
        implicitHeight: 320
        clip: true
        model: proxyModel
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            width: 8
        }

        delegate: ItemDelegate {
            id: rowDelegate

            readonly property var values: root.shownRow(index)
            readonly property var roles: Object.keys(values)

            width: ListView.view.width
            height: column.implicitHeight + topPadding + bottomPadding

            Component.onCompleted: console.log(JSON.stringify(values))

            contentItem: ColumnLayout {
                id: column

                Repeater {
                    model: rowDelegate.roles

                    RowLayout {
                        required property string modelData
                        Layout.fillWidth: true

                        FluidControls.SubheadingLabel {
                            text: modelData
                            Layout.preferredWidth: 120
                        }

                        FluidControls.DialogLabel {
                            objectName: "debugValue_" + modelData
                            text: JSON.stringify(rowDelegate.values[modelData]) ?? ""
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }
}
