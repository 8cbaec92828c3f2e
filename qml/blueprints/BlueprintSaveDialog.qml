import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import controls

// Saving a blueprint: its name, and the order in which its exposed properties are offered
// elsewhere, by node, changed by dragging a row up or down. OK, or Enter in the name, writes
// the name into the node model and hands the order on; the host sends the blueprint.
EM.Dialog {
    id: dialog

    property var blueprintModel: null

    signal save(var nodeOrder)

    objectName: "blueprintSaveDialog"
    title: qsTr("Сохранение схемы")
    implicitWidth: 480
    contentWidth: implicitWidth - leftPadding - rightPadding

    Column {
        id: content
        EditorRegistry.editor: "blueprint"

        readonly property alias nameField: nameField
        readonly property alias orderList: orderList
        readonly property alias orderModel: orderModel

        function aboutToShow() {
            orderModel.clear();
            if (!dialog.blueprintModel)
                return;
            for (const node of dialog.blueprintModel.exposedNodes())
                orderModel.append({ "uid": String(node.uid), "text": Array.from(node.properties).join("\n") });
        }

        function accept() {
            dialog.blueprintModel.name = nameField.text;
            const order = [];
            for (let i = 0; i < orderModel.count; ++i)
                order.push({ "uid": orderModel.get(i).uid });
            dialog.save(order);
        }

        width: parent ? parent.width : 0

        ListModel {
            id: orderModel
        }

        EM.TextField {
            id: nameField

            objectName: "blueprintNameField"
            width: parent.width
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            label: qsTr("Название схемы")
            text: dialog.blueprintModel ? dialog.blueprintModel.name : ""
            onAccepted: dialog.accept()
        }

        ListView {
            id: orderList

            objectName: "exposedNodesList"
            width: parent.width
            height: contentHeight
            interactive: false
            model: orderModel

            displaced: Transition {
                NumberAnimation {
                    property: "y"
                    duration: 200
                }
            }

            // A held row's item is lifted out of its place into the list, where it follows the
            // pointer up and down; each row it enters makes way for it. The press keeps the
            // pointer from the dialog's flickable, which would scroll instead once the list is
            // taller than the dialog.
            delegate: MouseArea {
                id: dragArea

                required property int index
                required property string text
                property bool held: false

                width: orderList.width
                height: rowItem.height
                z: held ? 2 : 1
                preventStealing: true
                drag.target: held ? rowItem : undefined
                drag.axis: Drag.YAxis
                onPressed: held = true
                onReleased: held = false
                onCanceled: held = false

                DropArea {
                    anchors.fill: parent
                    onEntered: drag => {
                        const from = drag.source.index
                        if (from !== dragArea.index)
                            orderModel.move(from, dragArea.index, 1)
                    }
                }

                FluidControls.ThinDivider {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    visible: !dragArea.held
                }

                FluidControls.ListItem {
                    id: rowItem
                    objectName: "exposedNodeRow"

                    readonly property int index: dragArea.index

                    width: dragArea.width
                    anchors.verticalCenter: parent.verticalCenter
                    Drag.active: dragArea.drag.active
                    Drag.source: rowItem
                    Drag.hotSpot.x: width / 2
                    Drag.hotSpot.y: height / 2
                    text: dragArea.text
                    maximumLineCount: 100
                    // Presses reach the row's own area; the look stays that of an enabled row.
                    enabled: dragArea.held
                    opacity: 1
                    textColor: Material.primaryTextColor
                    background: FluidControls.Card {
                        visible: dragArea.held
                        Material.elevation: 6
                    }
                    states: State {
                        when: dragArea.drag.active

                        ParentChange {
                            target: rowItem
                            parent: orderList
                        }
                        AnchorChanges {
                            target: rowItem
                            anchors.verticalCenter: undefined
                        }
                    }

                    rightItem: Item {
                        width: 24
                        height: 24

                        FluidControls.Icon {
                            anchors.centerIn: parent
                            size: 24
                            name: "editor/drag_handle"
                        }
                    }
                }
            }
        }
    }
}
