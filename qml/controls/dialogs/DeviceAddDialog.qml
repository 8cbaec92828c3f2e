import QtQuick
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import screens

// Adds one or more devices of one type to a zone. The form stays loaded between openings, so
// type, gateway and parameter values are there again the next time; only the address text is
// cleared. It stays open with what was typed until the server took the devices; sent again, it
// sends only those the server does not hold since the first try. The host declares the
// `listEditDialog` that the form's list editors open.
EM.Dialog {
    id: dialog

    property string uid: ""
    property var devicesModel: devicesListModel
    property var typesModel: deviceTypesListModel
    // The parameters that must be given, by type url: a gateway's address it connects
    // through.
    property var requiredByType: ({})

    // The uids of the model's rows when this showing first sent its devices: what the server
    // holds beyond them of the same kind came of that addition. Null until something was sent.
    property var rowsBeforeSending: null

    // `answer` hears the server's answer to the addition ("" once it took the devices).
    signal devicesAdded(var devices, string zoneUid, var answer)

    // Sends the devices the server does not hold yet of those the form makes: an addition
    // that was cut off, unanswered or taken in part is not added twice. None left: the server
    // holds them all, which is the answer.
    function addNotYetTaken(devices, answer) {
        // The rows as read from the server: none while not connected, when the list emptied
        // is no reading (and the addition is not sent).
        const read = rowsBeforeSending === null ? devicesModel.uidsRead() : null;
        if (read !== null && read !== undefined)
            rowsBeforeSending = read;
        const taken = rowsBeforeSending === null ? [] : devicesModel.takenOf(devices, rowsBeforeSending);
        const remaining = devices.filter((device, index) => taken.indexOf(index) < 0);
        if (remaining.length === 0) {
            answer("");
            return;
        }
        let added = 0;
        devicesModel.addDevice(remaining, function (uids) { added = uids.length; }, function (refusal) {
            if (refusal !== "" && added > 0)
                refusal = qsTr("%1. Сервер добавил %2 из %3 устройств; «%4» отправит только остальные.")
                        .arg(refusal).arg(added).arg(remaining.length).arg(dialog.positiveButtonText);
            answer(refusal);
        });
    }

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

    onDevicesAdded: (devices, zoneUid, answer) => addNotYetTaken(devices, answer)
    onClosed: rowsBeforeSending = null

    DeviceAddScreen {
        objectName: "deviceAddScreen"
        width: parent ? parent.width : implicitWidth
        zoneUid: dialog.uid
        requiredByType: dialog.requiredByType
        typesModel: dialog.typesModel
        onDevicesAdded: (devices, zoneUid, answer) => dialog.devicesAdded(devices, zoneUid, answer)
    }
}
