import QtQuick
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import screens

// Adds one or more devices of one type to a zone. The form stays loaded between openings, so
// type, gateway and parameter values are there again the next time; only the address text is
// cleared. The host declares the `listEditDialog` that the form's list editors open.
EM.Dialog {
    id: dialog

    property string uid: ""
    property var devicesModel: devicesListModel
    property var typesModel: deviceTypesListModel
    // The parameters that must be given, by type url: a gateway's address it connects
    // through.
    property var requiredByType: ({})

    // `answer` hears the server's answer to the addition ("" once it took the devices).
    signal devicesAdded(var devices, string zoneUid, var answer)

    function openDialog(zoneUid) {
        uid = zoneUid;
        open();
    }

    title: qsTr("Добавление устройства")
    negativeButtonText: qsTr("Отмена")
    positiveButtonText: qsTr("Добавить")
    implicitWidth: 520
    // The dialog's own width follows its content; these forms take the width they are given.
    width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth
    unloadOnClose: false
    positiveButton.enabled: !item || !item.hasErrors
    positiveButton.objectName: "deviceAddButton"

    // What was typed stays until the server took the devices, and with its reason otherwise.
    closesOnAnswer: true

    onDevicesAdded: (devices, zoneUid, answer) => devicesModel.addDevice(devices, function(uids) {}, answer)

    DeviceAddScreen {
        objectName: "deviceAddScreen"
        width: parent ? parent.width : implicitWidth
        zoneUid: dialog.uid
        requiredByType: dialog.requiredByType
        typesModel: dialog.typesModel
        onDevicesAdded: (devices, zoneUid, answer) => dialog.devicesAdded(devices, zoneUid, answer)
    }
}
