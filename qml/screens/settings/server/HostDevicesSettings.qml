import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import Faults 1.0
import blueprints
import controls
import tiles

// The gateways tab of the server settings: a card per gateway with its parameters and its
// fault, a click to edit, the card's close button to remove, and a button to add. The add and
// edit dialogs work on the gateway models. Passwords are never shown: the server sends only a
// mask, and the card shows a fixed one whatever it holds.
Column {
    id: tab

    // What each gateway kind cannot connect without, as the server requires it: the network
    // address of its peer, or the serial port of its bus. The USB stick is found by itself,
    // the LoRa modem is searched for on every free port when none is named, and the
    // demonstration gateway needs nothing.
    readonly property var connectionFields: ({
        "RS485TCPRouter.qml": ["networkAddress"],
        "DaliRouter.qml": ["networkAddress"],
        "ModbusTCPRouter.qml": ["networkAddress"],
        "SecurOSRouter.qml": ["networkAddress"],
        "RS485Router.qml": ["port"],
        "ModbusRTURouter.qml": ["port"]
    })

    // The text of one parameter's value on a card: what its type calls it, in the reader's
    // language (a choice by its item, a boolean as yes or no), as the device cards show it.
    function valueText(parameter, data) {
        const value = data ? data[parameter.identificator] : undefined;
        if (value === undefined)
            return qsTr("По умолчанию");
        return hostDevicesTypesListModel.valueText(parameter, value);
    }

    // A gateway whose devices would be left without it is removed only once the operator has
    // confirmed, with its devices named: the server keeps them, in their zones and with their
    // settings, until another gateway is chosen for them. One without devices goes at once.
    function removeGateway(row) {
        const uid = String(row.uid);
        const devices = typeof devicesListModel !== "undefined" && devicesListModel
                        ? devicesListModel.gatewaysToDevices([uid]) : [];
        if (devices.length === 0) {
            hostDevicesListModel.removeDevices([uid]);
            return;
        }
        const name = row.prettyString !== undefined ? String(row.prettyString) : "";
        // The question stands between the click and the removal: a click after it aims anew.
        RemovalGuard.release();
        openConfirmationDialog(
                    RemovalQuestion.naming(
                        qsTr("Удалить шлюз '%1'? Его устройства останутся без шлюза и не будут работать, пока им не выбран другой:").arg(name),
                        devicesListModel, devices),
                    qsTr("Удалить"), qsTr("Отмена"),
                    () => hostDevicesListModel.removeDevices([uid]));
    }

    width: parent ? parent.width : implicitWidth
    spacing: 0

    TileFieldListEditDialog {
        id: listEditDialog
    }

    DeviceAddDialog {
        id: addDialog

        objectName: "gatewayAddDialog"
        devicesModel: hostDevicesListModel
        typesModel: hostDevicesTypesListModel
        requiredByType: tab.connectionFields
    }

    DeviceEditDialog {
        id: editDialog

        objectName: "gatewayEditDialog"
        devicesModel: hostDevicesListModel
        typesModel: hostDevicesTypesListModel
        requiredByType: tab.connectionFields
    }

    Repeater {
        model: SortFilterProxyModel {
            sourceModel: hostDevicesListModel
            sorters: RoleSorter { roleName: "sort" }
        }

        delegate: Item {
            id: cell

            required property var model
            required property int index
            readonly property var parameters: model.typeInfo && model.typeInfo.parameters
                                              ? Array.from(model.typeInfo.parameters) : []
            readonly property bool faulty: model.faultCode !== undefined
                                           && model.faultCode !== Fault.FaultNone

            objectName: "gateway " + model.uid
            width: tab.width
            height: card.height + 16

            DeviceDelegateTile {
                id: card

                objectName: "gatewayCard"
                model: cell.model
                index: cell.index
                width: tab.width - 16
                height: 72 + 48 * cell.parameters.length + (cell.faulty ? 48 : 0)
                elevation: Material.theme === Material.Dark ? 1 : 0
                icon.source: FluidControls.Utils.iconUrl("hardware/router")
                iconBackground.color: cell.faulty ? Material.color(Material.Red, Material.Shade600)
                                                  : Material.color(Material.Grey, Material.Shade100)
                onClicked: editDialog.openDialog(String(cell.model.uid))
                // A gateway's address means nothing to the operator (the demonstration
                // gateway's is 0): the card is titled by its name, as its type's title reads.
                headerTitle: cell.model.prettyString !== undefined && cell.model.prettyString !== null
                             ? String(cell.model.prettyString) : ""
                onRemoveClicked: tab.removeGateway(cell.model)

                Column {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16

                    Repeater {
                        model: cell.parameters

                        delegate: Item {
                            id: parameterRow

                            required property var modelData
                            required property int index

                            objectName: "parameter " + modelData.identificator
                            width: parent.width
                            height: 48

                            FluidControls.BodyLabel {
                                anchors.left: parent.left
                                anchors.right: valueLabel.left
                                anchors.rightMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                level: 2
                                elide: Text.ElideRight
                                wrapMode: Text.NoWrap
                                text: parameterRow.modelData.description
                            }

                            FluidControls.BodyLabel {
                                id: valueLabel

                                objectName: "parameterValue"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, parent.width)
                                level: 2
                                elide: Text.ElideRight
                                wrapMode: Text.NoWrap
                                text: tab.valueText(parameterRow.modelData, cell.model.data)
                            }

                            FluidControls.ThinDivider {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                visible: parameterRow.index < cell.parameters.length - 1 || cell.faulty
                            }
                        }
                    }

                    Item {
                        objectName: "faultRow"
                        width: parent.width
                        height: 48
                        visible: cell.faulty

                        FluidControls.BodyLabel {
                            anchors.left: parent.left
                            anchors.right: faultTimeLabel.left
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            level: 2
                            elide: Text.ElideRight
                            wrapMode: Text.NoWrap
                            color: Material.color(Material.Red, Material.Shade600)
                            text: cell.model.faultCodeString !== undefined ? String(cell.model.faultCodeString) : ""
                        }

                        FluidControls.BodyLabel {
                            id: faultTimeLabel

                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width)
                            level: 2
                            elide: Text.ElideLeft
                            wrapMode: Text.NoWrap
                            color: Material.color(Material.Red, Material.Shade600)
                            text: qsTr("Время:") + " "
                                  + Qt.formatDateTime(cell.model.faultTime, "yyyy-MM-dd HH:mm:ss")
                        }
                    }
                }
            }
        }
    }

    Item {
        width: tab.width
        height: addButton.implicitHeight + 16

        Button {
            id: addButton

            objectName: "gatewayAddButton"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            highlighted: true
            text: qsTr("Добавить")
            icon.source: FluidControls.Utils.iconUrl("content/add")
            onClicked: addDialog.openDialog("")
        }
    }
}
