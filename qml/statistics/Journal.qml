import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// The journal tab of the statistics page: the server journal of the page's time range,
// narrowed by a search text and by cause.
Pane {
    id: journal

    property TimeRow timeRow: null
    readonly property alias logView: logView

    function refresh() {
        logView.systemLog.update()
    }

    bottomPadding: 0

    Column {
        id: header

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right

        EM.SearchField {
            id: searchField

            objectName: "journalSearch"
            width: parent.width
        }
        Flow {
            width: parent.width

            EM.CheckBox {
                id: systemBox

                objectName: "journalSystem"
                width: implicitWidth
                leftCheckbox: true
                text: qsTr("Система")
                checked: true
            }
            EM.CheckBox {
                id: userBox

                objectName: "journalUser"
                width: implicitWidth
                leftCheckbox: true
                text: qsTr("Пользователь")
                checked: true
            }
            EM.CheckBox {
                id: scheduleBox

                objectName: "journalSchedule"
                width: implicitWidth
                leftCheckbox: true
                text: qsTr("Расписание")
                checked: true
            }
        }
    }

    LogView {
        id: logView

        objectName: "journalLog"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        timeFilter: journal.timeRow
        canRefresh: journal.visible
        showSystemActions: systemBox.checked
        showUserActions: userBox.checked
        showScheduleActions: scheduleBox.checked
        searchFilter: searchField.text
    }

    FluidControls.ThinDivider {
        anchors.top: logView.top
        anchors.left: logView.left
        anchors.right: logView.right
        visible: !logView.atYBeginning
        z: 1
    }
}
