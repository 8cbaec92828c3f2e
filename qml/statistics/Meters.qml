import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import MetersHourlyListModel 1.0
import FrontendSettings 1.0

// The electricity tab: the hourly meter table over the time row's range, and the export of
// the meters' readings, consumption or average power to a workbook in the Downloads folder.
QC2.Pane {
    id: tab

    property var timeRow: null
    readonly property alias table: table
    readonly property alias exportDialog: exportDialog
    readonly property alias exportWaitDialog: exportWaitDialog

    function refresh() {
        table.provider.requestStatistics();
    }
    function exportToFile() {
        exportDialog.open();
    }
    // Reports a finished export; an empty path is a failure, whatever its cause.
    function reportExport(path) {
        exportWaitDialog.close();
        if (path === "") {
            snackbar.open(qsTr("Не удалось сохранить отчет по электропотреблению"), 4000);
        } else if (Qt.platform.os === "android") {
            snackbar.open(qsTr("Отчет по электропотреблению успешно сохранен"), 4000);
        } else if (FrontendSettings.kioskModeEnabled) {
            snackbar.open(qsTr("Отчет по электропотреблению сохранен в '%1'").arg(path), 4000);
        } else {
            snackbar.open(qsTr("Отчет по электропотреблению сохранен в '%1'").arg(path), 4000,
                          qsTr("Открыть"), function () {
                              EM.QmlFileDialogHelper.openLocalFile(path);
                          });
        }
    }

    topPadding: 0
    bottomPadding: 0
    rightPadding: 0
    clip: true

    Component.onCompleted: console.log("Meters completed")
    Component.onDestruction: console.log("Meters destroyed")

    MetersHourlyTable {
        id: table

        objectName: "metersHourlyTable"
        anchors.fill: parent
        timeFilter: tab.timeRow
        canRefresh: tab.visible
    }

    Connections {
        target: table.model
        function onExportStarted() {
            exportWaitDialog.open();
        }
        function onExportFetched() {
            exportWaitDialog.close();
        }
        function onExportFinished(path) {
            tab.reportExport(path);
        }
    }

    SortFilterProxyModel {
        id: meters

        sourceModel: devicesListModel
        filters: [
            ValueFilter {
                roleName: "commonType"
                value: "polling_rs_electric_meter"
            },
            ZoneAccessFilter { roleName: "zoneUid" }
        ]
        sorters: RoleSorter {
            roleName: "sort"
        }
    }

    EM.Dialog {
        id: exportDialog

        objectName: "metersExportDialog"
        implicitWidth: 600
        // The form takes the width it is given rather than lending the dialog its own.
        width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth
        title: qsTr("Экспорт в файл")
        positiveButtonText: qsTr("Экспортировать")
        // A file of no meter or of no period is nothing to export: the button waits for both.
        positiveButton.enabled: item ? item.datesValid && item.chosenMeters > 0 : false

        Column {
            id: exportContent

            objectName: "metersExportContent"
            width: parent ? parent.width : 600
            spacing: 0

            readonly property alias typeField: typeField
            readonly property alias fromField: fromField
            readonly property alias toField: toField
            readonly property alias periodField: periodField
            readonly property var phaseBoxes: [phaseA, phaseB, phaseC, phaseSum]
            readonly property alias meterBoxes: meterBoxes
            // A date in error is no period to export.
            readonly property bool datesValid: !fromField.hasError && !toField.hasError
            // The meters ticked; none, where the account may see none.
            property int chosenMeters: 0

            function recount() {
                let chosen = 0;
                for (let i = 0; i < meterBoxes.count; ++i) {
                    const box = meterBoxes.itemAt(i);
                    if (box && box.checked)
                        ++chosen;
                }
                chosenMeters = chosen;
            }

            function accept() {
                const start = new Date(fromField.selectedDate);
                start.setHours(0, 0, 0, 0);
                const end = new Date(toField.selectedDate);
                end.setHours(23, 59, 59, 999);
                const filter = [];
                for (let i = 0; i < meterBoxes.count; ++i) {
                    const box = meterBoxes.itemAt(i);
                    if (box && box.checked)
                        filter.push(box.uid);
                }
                let phases = 0;
                for (let i = 0; i < phaseBoxes.length; ++i) {
                    if (phaseBoxes[i].checked)
                        phases |= 1 << i;
                }
                table.model.exportToFile(start, end, filter, periodField.selectedIndex,
                                         typeField.selectedIndex, phases);
            }

            EM.MenuField {
                id: typeField

                objectName: "exportTypeField"
                width: parent.width
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Экспортировать")
                model: [qsTr("Показания счетчиков"), qsTr("Энергопотребление за период"),
                    qsTr("Среднюю мощность")]
                selectedIndex: 0
            }
            Item { width: 1; height: 16 }
            EM.DatePicker {
                id: fromField

                objectName: "exportFromField"
                width: parent.width
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("От")
                // A first day after the last is no period: told here, never asked of the server.
                notAfter: toField.formatError ? null : toField.selectedDate
                rangeErrorText: qsTr("Начало периода позже его конца")
                selectedDate: tab.timeRow ? new Date(tab.timeRow.from) : new Date()
            }
            Item { width: 1; height: 16 }
            EM.DatePicker {
                id: toField

                objectName: "exportToField"
                width: parent.width
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("До")
                notBefore: fromField.formatError ? null : fromField.selectedDate
                rangeErrorText: qsTr("Конец периода раньше его начала")
                selectedDate: tab.timeRow ? new Date(tab.timeRow.to) : new Date()
            }
            Item { width: 1; height: 16 }
            FluidControls.Subheader {
                visible: typeField.selectedIndex === 2
                text: qsTr("Фазы")
            }
            EM.CheckBox {
                id: phaseA

                objectName: "phaseBox_0"
                width: parent.width
                visible: typeField.selectedIndex === 2
                rightPadding: leftCheckbox ? 16 : 12
                text: qsTr("Фаза A")
                checked: true
            }
            EM.CheckBox {
                id: phaseB

                objectName: "phaseBox_1"
                width: parent.width
                visible: typeField.selectedIndex === 2
                rightPadding: leftCheckbox ? 16 : 12
                text: qsTr("Фаза B")
                checked: true
            }
            EM.CheckBox {
                id: phaseC

                objectName: "phaseBox_2"
                width: parent.width
                visible: typeField.selectedIndex === 2
                rightPadding: leftCheckbox ? 16 : 12
                text: qsTr("Фаза C")
                checked: true
            }
            EM.CheckBox {
                id: phaseSum

                objectName: "phaseBox_3"
                width: parent.width
                visible: typeField.selectedIndex === 2
                rightPadding: leftCheckbox ? 16 : 12
                text: qsTr("Сумма фаз")
                checked: true
            }
            Item {
                width: 1
                height: 16
                visible: typeField.selectedIndex === 2
            }
            EM.MenuField {
                id: periodField

                objectName: "exportPeriodField"
                width: parent.width
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Период отсчета")
                model: [qsTr("1 час"), qsTr("1 день"), qsTr("Неделя"), qsTr("Месяц"),
                    qsTr("Весь интервал")]
                // Every period in sight: a row half hidden at the list's edge takes a click
                // meant for it to the box under the list.
                maxVisibleItems: model.length
                selectedIndex: 4
            }
            Item { width: 1; height: 16 }
            FluidControls.Subheader {
                text: qsTr("Счетчики")
            }
            FluidControls.ListItem {
                objectName: "noMetersItem"
                width: parent.width
                visible: meters.count === 0
                background: null
                icon.source: FluidControls.Utils.iconUrl("content/block")
                text: qsTr("В системе нет счетчиков")
            }
            Repeater {
                id: meterBoxes

                model: meters
                onItemAdded: exportContent.recount()
                // The item leaves the repeater after this signal.
                onItemRemoved: Qt.callLater(exportContent.recount)

                EM.CheckBox {
                    required property string uid
                    required property string prettyString
                    required property var zoneUid

                    objectName: "meterBox"
                    width: exportContent.width
                    rightPadding: leftCheckbox ? 16 : 12
                    text: prettyString
                    subText: zonesListModel.getByUid(String(zoneUid))?.title ?? ""
                    checked: true
                    onCheckedChanged: exportContent.recount()
                }
            }
        }
    }

    QC2.Dialog {
        id: exportWaitDialog

        objectName: "metersExportWaitDialog"
        parent: tab
        anchors.centerIn: parent
        width: Math.min(implicitWidth, tab.width - FluidCore.Device.gridUnit)
        height: Math.min(implicitHeight, tab.height - FluidCore.Device.gridUnit)
        modal: true
        closePolicy: QC2.Popup.NoAutoClose

        Row {
            spacing: 16

            QC2.BusyIndicator {
                id: waitIndicator

                running: exportWaitDialog.visible
            }
            FluidControls.DialogLabel {
                width: Math.min(implicitWidth, exportWaitDialog.availableWidth - waitIndicator.width - 16)
                height: waitIndicator.height
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: qsTr("Экспортирование статистики...")
            }
        }
    }
}
