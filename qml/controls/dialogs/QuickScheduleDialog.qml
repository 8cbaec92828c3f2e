import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import ModelToArrayAdapter 1.0
import VuraroduRozovedo as EM
import Backend 1.0
import controls

// Sets in one step which schedules a group of zones follows: the rows are the schedules
// chosen, no two of them sharing a week day, and confirming makes exactly those hold the
// zones. The dialog stays open with the choice until the server kept it, and says why it did
// not; while the connection is down its button waits for it.
EM.Dialog {
    id: dialog
    EditorRegistry.editor: "quick schedule"
    objectName: "quickScheduleEditor"

    property var affectedZones: []

    function showDialog(zones) {
        affectedZones = zones
        open()
    }

    title: qsTr("Установка расписания")
    closesOnAnswer: true
    positiveButtonText: qsTr("Установить")
    negativeButtonText: qsTr("Отмена")

    footer: Controls.Pane {
        implicitHeight: Material.dialogButtonBoxHeight + 4
        topPadding: 0
        bottomPadding: 0
        leftPadding: 8
        rightPadding: 8
        clip: true
        Material.foreground: Material.accentColor
        background: Rectangle {
            color: dialog.Material.dialogColor
        }

        contentItem: RowLayout {
            spacing: 8

            Controls.Button {
                objectName: "scheduleEditorButton"
                flat: true
                text: qsTr("Редактор расписаний")
                onClicked: {
                    if (dialog.item)
                        dialog.item.openEditor()
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Controls.Button {
                objectName: "cancelButton"
                flat: true
                text: dialog.negativeButtonText
                onClicked: dialog.reject()
            }
            Controls.Button {
                objectName: "setButton"
                flat: true
                text: dialog.positiveButtonText
                enabled: dialog.item !== null && dialog.item.okButtonEnabled && dialog.item.connected
                         && !dialog.saving
                onClicked: dialog.confirm()
            }
        }
    }

    ColumnLayout {
        id: inner
        objectName: "quickScheduleContent"

        // Uids of the chosen schedules in row order; an empty text is a row without a pick.
        property var scheduleList: []
        // The zones followed different schedules and the user has not chosen to replace them.
        property bool differentSchedules: false
        readonly property bool okButtonEnabled: scheduleList.length > 0 || !differentSchedules
        // The schedules list is empty while the connection is down: it tells nothing then.
        readonly property bool connected: Backend.status === Backend.Connected

        function arraysEqual(left, right) {
            if (left.length !== right.length)
                return false
            for (let i = 0; i < left.length; ++i) {
                if (left[i] !== right[i])
                    return false
            }
            return true
        }

        function aboutToShow() {
            const initial = schedulesListModel.commonScheduleForZones(dialog.affectedZones)
            const alike = dialog.affectedZones.every(zone => arraysEqual(
                schedulesListModel.commonScheduleForZones([zone]), initial))
            differentSchedules = !alike
            if (initial.length <= 1 || alike)
                scheduleList = initial
            else
                scheduleList = []
        }

        // True once sent; `answer` then hears the server's answer ("" once it kept it).
        function accept(answer) {
            return schedulesListModel.quickSetSchedule(dialog.affectedZones,
                                                       scheduleList.filter(uid => uid !== ""), answer)
        }

        function openEditor() {
            const uid = scheduleList.length > 0 ? scheduleList[0] : ""
            showPage("settings", { "showSchedule": uid })
            dialog.close()
        }

        function daysOf(uid) {
            if (!uid)
                return []
            const schedule = schedulesListModel.getByUid(uid)
            return schedule && schedule.days ? Array.from(schedule.days) : []
        }

        // A row offers its own schedule, and any other not chosen yet that shares no week
        // day with the schedules of the other rows.
        function offered(uid, days, row, list) {
            if (uid === list[row])
                return true
            if (list.indexOf(uid) !== -1)
                return false
            const taken = []
            for (let i = 0; i < list.length; ++i) {
                if (i !== row)
                    taken.push(...daysOf(list[i]))
            }
            return !Array.from(days || []).some(day => taken.indexOf(day) !== -1)
        }

        function setEntry(row, uid) {
            const list = scheduleList.slice()
            list[row] = uid
            scheduleList = list
        }

        function removeEntry(row) {
            const list = scheduleList.slice()
            list.splice(row, 1)
            scheduleList = list
        }

        function addEntry() {
            differentSchedules = false
            scheduleList = scheduleList.concat([""])
        }

        // Every schedule by name, as {uid, name, days}.
        readonly property var schedules: schedulesArray.array

        implicitWidth: 432
        spacing: 0

        SortFilterProxyModel {
            id: sortedSchedules
            sourceModel: schedulesListModel
            sortRoleName: "name"
        }

        ModelToArrayAdapter {
            id: schedulesArray
            model: sortedSchedules
            roles: ["uid", "name", "days"]
        }
        state: scheduleList.length > 0 ? "" : (differentSchedules ? "different" : "empty")

        states: [
            State {
                name: "empty"
                PropertyChanges {
                    target: scheduleMenuField
                    visible: true
                    model: ["<" + qsTr("Нет расписания") + ">"]
                }
            },
            State {
                name: "different"
                PropertyChanges {
                    target: scheduleMenuField
                    visible: true
                    model: ["<" + qsTr("Разные расписания") + ">"]
                }
                PropertyChanges {
                    target: addButton
                    text: qsTr("Заменить")
                    icon.source: FluidControls.Utils.iconUrl("av/replay")
                }
            }
        ]

        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 432
            spacing: 16

            EM.MenuFieldWithSearch {
                id: scheduleMenuField
                objectName: "scheduleMenuField"

                Layout.fillWidth: true
                label: qsTr("Расписание")
                enabled: false
                visible: false
                model: []
                selectedIndex: 0
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }

            Repeater {
                model: inner.scheduleList

                RowLayout {
                    id: scheduleRow

                    required property int index
                    required property string modelData
                    readonly property int entryIndex: index

                    objectName: "scheduleRow" + index
                    Layout.fillWidth: true
                    spacing: 8

                    EM.MenuFieldWithSearch {
                        id: picker
                        objectName: "schedulePicker"

                        Layout.fillWidth: true
                        model: inner.schedules.filter(schedule => inner.offered(
                            schedule.uid, schedule.days, scheduleRow.entryIndex, inner.scheduleList))
                        textRole: "name"
                        label: count > 0 ? qsTr("Расписание")
                                         : "<" + qsTr("Нет доступных расписаний") + ">"
                        enabled: count > 0
                        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                        selectedIndex: model.findIndex(schedule => schedule.uid === scheduleRow.modelData)
                        onItemSelected: index => inner.setEntry(scheduleRow.entryIndex,
                                                                model[index].uid)
                    }

                    Controls.ToolButton {
                        objectName: "removeScheduleButton"
                        display: Controls.AbstractButton.IconOnly
                        icon.source: FluidControls.Utils.iconUrl("navigation/close")
                        text: qsTr("Убрать расписание")
                        Controls.ToolTip.text: text
                        Controls.ToolTip.visible: hovered || pressed
                        Controls.ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
                        onClicked: inner.removeEntry(scheduleRow.entryIndex)
                    }
                }
            }

            Controls.Button {
                id: addButton
                objectName: "addScheduleButton"

                Layout.alignment: Qt.AlignHCenter
                flat: true
                highlighted: true
                text: qsTr("Добавить")
                icon.source: FluidControls.Utils.iconUrl("content/add")
                onClicked: inner.addEntry()
            }
        }

        Item {
            implicitHeight: 16
        }

        NotConnectedNote {
            merge: inner
        }

        FluidControls.CaptionLabel {
            level: 2
            leftPadding: 16
            color: Material.secondaryTextColor
            text: qsTr("Выбранные зоны")
        }

        Repeater {
            model: dialog.affectedZones

            FluidControls.ListItem {
                id: zoneItem

                required property string modelData

                objectName: "selectedZone"
                Layout.fillWidth: true
                showDivider: true
                background: Item {}
                readonly property var zone: observer.item ? observer.item : ({})
                readonly property var scheduleNames: zone.scheduleName ? Array.from(zone.scheduleName) : []
                text: zone.title ? zone.title : ""
                subText: scheduleNames.length === 0
                         ? qsTr("Нет расписания")
                         : qsTr("Расписания") + ": " + scheduleNames.join(", ")

                EM.ModelItemObserver {
                    id: observer
                    sourceModel: zonesListModel
                    followRoleName: "uid"
                    followValue: zoneItem.modelData
                    followItemAfterSort: true
                    roles: ["title", "scheduleName"]
                }
            }
        }
    }
}
