import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import controls
import SortFilterProxyModel 0.2
import Backend 1.0
import FrontendSettings 1.0
import controls

// The power-on hours tab: every device the server counts hours for, by plan part and zone,
// with corrections of one device or of a zone's listed devices for the full-rights group, and
// the power-on report through the page's save action. The hours shown are those the server
// holds, however many; a correction takes no more than a device can have run.
QC2.Pane {
    id: tab

    readonly property bool isAdmin: Backend.userGroup === "admin"
    readonly property alias editDialog: editDialog
    readonly property alias placeholder: placeholder

    function exportToFile() {
        powerOnStatisticsListModel.exportToFile();
    }
    function showMessage(text, withOpen, path) {
        // The main window's snackbar, reached by its id like every page does.
        const bar = typeof snackbar !== "undefined" ? snackbar : QC2.ApplicationWindow.window?.snackbar;
        if (!bar) {
            console.warn(text);
            return;
        }
        if (withOpen)
            bar.open(text, 4000, qsTr("Открыть"),
                     function () { EM.QmlFileDialogHelper.openLocalFile(path); });
        else
            bar.open(text, 4000);
    }
    function openEditor(uids, hours) {
        editDialog.uids = uids;
        editDialog.hours = hours;
        editDialog.open();
    }

    topPadding: 16
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0
    clip: true

    Connections {
        target: powerOnStatisticsListModel

        // The report is written on a pool thread; the signal comes queued.
        function onExportFinished(path) {
            if (path === "")
                tab.showMessage(qsTr("Не удалось сохранить отчет по наработке устройств"), false);
            else if (Qt.platform.os === "android")
                tab.showMessage(qsTr("Отчет по наработке устройств успешно сохранен"), false);
            else
                tab.showMessage(qsTr("Отчет по наработке устройств сохранен в '%1'").arg(path),
                                !FrontendSettings.kioskModeEnabled, path);
        }
    }

    SortFilterProxyModel {
        id: sortedParts

        sourceModel: shopPartsListModel
        sorters: RoleSorter { roleName: "sort" }
    }

    Flickable {
        id: flickable

        objectName: "powerOnFlickable"
        anchors.fill: parent
        contentHeight: groups.height
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        QC2.ScrollBar.vertical: QC2.ScrollBar {
            parent: tab
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 8
        }

        EM.HardMouseScroll {
            flickable: flickable
        }

        Column {
            id: groups

            width: flickable.width

            Repeater {
                model: sortedParts

                Column {
                    id: partBlock

                    required property string uid
                    required property string name
                    // Whether any of its zones lists a device; kept up by the zones.
                    property bool hasDevices: false

                    function recount() {
                        let shown = false;
                        for (let i = 0; i < zoneRepeater.count; ++i)
                            shown = shown || (zoneRepeater.itemAt(i)?.deviceCount ?? 0) > 0;
                        hasDevices = shown;
                    }

                    width: groups.width

                    FluidControls.Subheader {
                        objectName: "partHeader"
                        width: parent.width
                        visible: partBlock.hasDevices
                        text: partBlock.name
                    }

                    Repeater {
                        id: zoneRepeater

                        onItemRemoved: partBlock.recount()

                        model: SortFilterProxyModel {
                            sourceModel: zonesListModel
                            filters: ValueFilter { roleName: "partUid"; value: partBlock.uid }
                            sorters: RoleSorter { roleName: "sort" }
                        }

                        Column {
                            id: zoneBlock

                            required property string uid
                            required property string name
                            readonly property int deviceCount: deviceRepeater.count

                            // The listed devices' uids in list order, and their largest hours.
                            function listed() {
                                const uids = [];
                                let hours = 0;
                                for (let i = 0; i < zoneDevices.count; ++i) {
                                    uids.push(zoneDevices.data(zoneDevices.index(i, 0),
                                                               zoneDevices.roleForName("uid")));
                                    hours = Math.max(hours, zoneDevices.data(
                                                         zoneDevices.index(i, 0),
                                                         zoneDevices.roleForName("powerOnHours")));
                                }
                                return {"uids": uids, "hours": hours};
                            }

                            objectName: "powerOnZone"
                            width: groups.width
                            onDeviceCountChanged: partBlock.recount()
                            Component.onCompleted: partBlock.recount()

                            SortFilterProxyModel {
                                id: zoneDevices

                                sourceModel: devicesListModel
                                filters: [
                                    ValueFilter { roleName: "zoneUid"; value: zoneBlock.uid },
                                    ValueFilter { roleName: "powerOnHours"; value: -1; inverted: true },
                                    ZoneAccessFilter { roleName: "zoneUid" }
                                ]
                                sorters: RoleSorter { roleName: "sort" }
                            }

                            FluidControls.Subheader {
                                id: zoneHeader

                                objectName: "zoneHeader"
                                width: parent.width
                                visible: deviceRepeater.count > 0

                                Row {
                                    anchors.fill: parent
                                    anchors.leftMargin: zoneHeader.leftPadding
                                    anchors.rightMargin: 8

                                    QC2.Label {
                                        objectName: "zoneName"
                                        width: parent.width - (zoneEdit.visible ? zoneEdit.width : 0)
                                        height: parent.height
                                        text: zoneBlock.name
                                        elide: Text.ElideRight
                                        font.weight: Font.DemiBold
                                        font.pixelSize: 14
                                        color: Material.secondaryTextColor
                                        verticalAlignment: Text.AlignVCenter
                                        horizontalAlignment: Text.AlignLeft
                                    }
                                    QC2.ToolButton {
                                        id: zoneEdit

                                        objectName: "zoneEditButton"
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: tab.isAdmin
                                        display: QC2.AbstractButton.IconOnly
                                        hoverEnabled: true
                                        icon.source: FluidControls.Utils.iconUrl("editor/mode_edit")
                                        text: qsTr("Изменить часы наработки зоны")
                                        QC2.ToolTip.visible: hovered
                                        QC2.ToolTip.text: text
                                        onClicked: {
                                            const zone = zoneBlock.listed();
                                            tab.openEditor(zone.uids, zone.hours);
                                        }
                                    }
                                }
                            }

                            Repeater {
                                id: deviceRepeater

                                model: zoneDevices

                                FluidControls.ListItem {
                                    id: deviceRow

                                    required property string uid
                                    required property string prettyString
                                    required property real powerOnHours

                                    objectName: "powerOnDevice"
                                    width: groups.width
                                    leftPadding: 32
                                    showDivider: true
                                    background: null
                                    text: prettyString
                                    // To the hundredth, as the report writes them: 0.35 h is a count.
                                    valueText: powerOnHours > 0 && isFinite(powerOnHours)
                                               ? Number(powerOnHours.toFixed(2)) + " " + qsTr("ч") : "--"
                                    rightItem: QC2.ToolButton {
                                        objectName: "deviceEditButton"
                                        visible: tab.isAdmin
                                        display: QC2.AbstractButton.IconOnly
                                        icon.source: FluidControls.Utils.iconUrl("editor/mode_edit")
                                        text: qsTr("Изменить часы наработки")
                                        QC2.ToolTip.visible: hovered
                                        QC2.ToolTip.text: text
                                        onClicked: tab.openEditor([deviceRow.uid], deviceRow.powerOnHours)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    FluidControls.Placeholder {
        id: placeholder

        objectName: "powerOnPlaceholder"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: groups.height === 0
        icon.source: FluidControls.Utils.iconUrl("editor/multiline_chart")
        text: qsTr("В системе нет информации по наработке устройств")
    }

    // The correction stays in the dialog with what was typed until the server kept it, and
    // with the reason otherwise; while the connection is down its button waits for it.
    EM.Dialog {
        id: editDialog

        property var uids: []
        property real hours: 0
        // The server's version, as the connected server told it: a connection going and
        // coming changes nothing of the form meanwhile.
        property bool dateEditAvailable: false

        Binding on dateEditAvailable {
            when: Backend.status === Backend.Connected
            value: versionController.compareVersions(Backend.versionMajor, Backend.versionMinor,
                                                     Backend.versionPatch, 4, 5, 1) >= 0
            restoreMode: Binding.RestoreNone
        }

        objectName: "powerOnEditDialog"
        implicitWidth: 400
        // The dialog's width follows its content's, which follows the dialog's.
        contentWidth: implicitWidth - leftPadding - rightPadding
        title: qsTr("Часы наработки")
        positiveButtonText: qsTr("Установить")
        closesOnAnswer: true
        positiveButton.enabled: item ? item.entryValid && item.connected : false

        Column {
            id: editor
            EditorRegistry.editor: "power-on hours"

            readonly property bool byDate: editDialog.dateEditAvailable && modeField.selectedIndex === 1
            // A date in error is no date to count from, nor hours past the bound a count of them.
            readonly property bool entryValid: byDate ? !datePicker.hasError : !hoursField.hasError
            readonly property bool connected: Backend.status === Backend.Connected

            // True once sent; `answer` then hears the server's answer ("" once it kept it).
            function accept(answer) {
                if (byDate)
                    return powerOnStatisticsListModel.setPowerOnDate(editDialog.uids, datePicker.selectedDate, answer);
                return powerOnStatisticsListModel.setPowerOnHours(editDialog.uids, hoursField.value, answer);
            }

            width: editDialog.availableWidth
            spacing: 8

            Connections {
                target: editDialog
                function onDateEditAvailableChanged() {
                    if (editDialog.dateEditAvailable)
                        modeField.selectedIndex = 0;
                }
            }

            FluidControls.BodyLabel {
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                horizontalAlignment: Text.AlignJustify
                wrapMode: Text.Wrap
                maximumLineCount: 10
                color: Material.secondaryTextColor
                text: qsTr("Установка часов наработки предназначена для корректировки накопленного значения в случае изменения конфигурации устройств.")
            }
            EM.MenuField {
                id: modeField

                objectName: "powerOnModeField"
                width: parent.width
                visible: editDialog.dateEditAvailable
                label: qsTr("Способ установки наработки")
                model: [qsTr("Установка часов наработки"), qsTr("Установка даты отсчета")]
                selectedIndex: 0
                helperText: selectedIndex === 1 ? qsTr("Расчитывает часы наработки от заданной даты")
                                                : qsTr("Устанавливает часы наработки на данный момент")
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.DatePicker {
                id: datePicker

                objectName: "powerOnDatePicker"
                width: parent.width
                visible: editor.byDate
                label: qsTr("От")
                selectedDate: new Date()
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: hoursField

                objectName: "powerOnHoursField"
                width: parent.width
                visible: !editor.byDate
                label: qsTr("Часы")
                minimumValue: 0
                maximumValue: powerOnStatisticsListModel.maximumHours
                clampsTyped: false
                decimals: 0
                value: editDialog.hours
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            NotConnectedNote {
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                merge: editor
            }
            FluidControls.BodyLabel {
                width: parent.width
                visible: editor.byDate
                leftPadding: 16
                rightPadding: 16
                horizontalAlignment: Text.AlignJustify
                wrapMode: Text.Wrap
                maximumLineCount: 10
                color: Material.secondaryTextColor
                text: qsTr("Расчет часов наработки устройств от заданной даты может занять несколько десятков секунд.")
            }
        }
    }
}
