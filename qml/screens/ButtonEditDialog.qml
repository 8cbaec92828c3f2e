import QtQuick
import VuraroduRozovedo as EM

// The plan button's dialog around its form: OK sends the form's one change, and stays off
// while an action's date or time shows its error, since such a field keeps the value it had
// and OK would store that as though it were typed, and while the connection is down, the
// edits kept in the form until it is back.
EM.Dialog {
    id: dialog

    property string uid
    property string partUid

    title: qsTr("Редактирование кнопки")
    closesOnAnswer: true
    implicitWidth: 520
    negativeButtonText: qsTr("Отмена")
    positiveButtonText: qsTr("Ок")
    positiveButton.enabled: !item || (!item.hasError && item.connected)

    ButtonEditScreen {
        uid: dialog.uid
        partUid: dialog.partUid
    }
}
