import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import controls
import controls.actionInstanceEditor 1.0
import scripts 1.0

// The content of the point dialog: the start and end of a point and its actions. It works on
// a copy of the point it is given and hands the edited point back through accept(); the start
// must lie before the end.
FocusScope {
    id: root
    EditorRegistry.editor: "schedule point"

    property var modelData
    property bool canEditTime: true
    property bool canEditDuration: true
    readonly property bool hasError: timePicker.hasError || durationPicker.hasError
                                     || paramEditor.hasError
    readonly property alias timePicker: timePicker
    readonly property alias durationPicker: durationPicker
    readonly property alias paramEditor: paramEditor

    function referenceMidnight() {
        return new Date(2010, 1, 1, 0, 0, 0)
    }

    // Whether the dialog holds an edit of the point it was opened on: another start or end,
    // its actions changed, or a text being typed into one of them.
    function holdsEdits() {
        if (!root.modelData)
            return false
        const start = timePicker.selectedTime.getTime()
        const end = durationPicker.selectedTime.getTime()
        const openedStart = root.modelData.time.getTime()
        return start !== openedStart || end !== openedStart + root.modelData.duration * 1000
                || paramEditor.holdsEdits()
    }

    function accept() {
        const result = d.model ? d.model : {}
        const start = timePicker.selectedTime
        const end = durationPicker.selectedTime
        result.hour = start.getHours()
        result.minute = start.getMinutes()
        result.second = start.getSeconds()
        result.duration = Math.floor((end.getTime() - start.getTime()) / 1000)
        result.actions = paramEditor.editedActions
        return result
    }

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight
    height: implicitHeight

    QtObject {
        id: d

        property var model: root.modelData ? Clone.shallowClone(root.modelData) : null
        readonly property bool startNotBeforeEnd: timePicker.selectedTime.getTime() >= durationPicker.selectedTime.getTime()
    }

    Column {
        id: layout

        width: root.width
        spacing: 16

        EM.TimePicker {
            id: timePicker

            objectName: "pointStart"
            width: parent.width
            selectedTime: root.modelData ? new Date(root.modelData.time.getTime()) : root.referenceMidnight()
            label: qsTr("Время начала")
            readOnly: !root.canEditTime
            helperText: root.canEditTime ? "" : qsTr("Первая точка, нельзя сдвинуть начало")
            hasError: formatError || d.startNotBeforeEnd
            errorText: formatError ? formatErrorText
                                   : qsTr("Время начала должно быть меньше, чем время конца")
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }

        EM.TimePicker {
            id: durationPicker

            objectName: "pointEnd"
            width: parent.width
            selectedTime: root.modelData
                          ? new Date(root.modelData.time.getTime() + root.modelData.duration * 1000)
                          : root.referenceMidnight()
            label: qsTr("Время конца")
            readOnly: !root.canEditDuration
            helperText: root.canEditDuration ? "" : qsTr("Последняя точка, нельзя сдвинуть конец")
            hasError: formatError || d.startNotBeforeEnd
            errorText: formatError ? formatErrorText
                                   : qsTr("Время конца должно быть больше, чем время начала")
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }

        Column {
            width: layout.width

            FluidControls.Subheader {
                text: qsTr("Действия")
            }

            ActionInstanceEditor {
                id: paramEditor

                objectName: "pointActions"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: -4
                anchors.rightMargin: -4
                actions: d.model && d.model.actions ? d.model.actions : []
                height: contentHeight + 24
                interactive: false
                showControlSelector: false
            }
        }
    }
}
