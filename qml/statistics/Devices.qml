import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import DeviceStatisticsProviderModel 1.0
import DevicesStatisticsExporter 1.0
import StatisticsProvider 1.0
import FrontendSettings 1.0
import controls

// The device charts tab: for the chosen zone, one chart per statistics field of each of its
// devices over the time row's range, narrowed by a search over device and field names. Each
// chart asks for its row's data when it is made with the row not loaded, when the row is
// cleared by a new range, and on every requestUpdate().
QC2.Pane {
    id: tab

    property var timeRow: null
    readonly property var splineColors: [
        Material.color(Material.Green), Material.color(Material.Blue),
        Material.color(Material.Red), Material.color(Material.Yellow),
        Material.color(Material.Purple), Material.color(Material.Orange),
        Material.color(Material.Brown), Material.color(Material.Lime),
        Material.color(Material.Amber), Material.color(Material.Green, Material.Shade900),
        Material.color(Material.Red, Material.Shade900),
        Material.color(Material.Blue, Material.Shade900),
        Material.color(Material.Red, Material.Shade100),
        Material.color(Material.Green, Material.Shade100),
        Material.color(Material.Blue, Material.Shade100)
    ]
    readonly property bool mobileAspect: QC2.ApplicationWindow.window?.mobileAspect ?? false
    readonly property alias zonePicker: zonePicker
    readonly property alias filterField: filterField
    readonly property alias chartsList: chartsList
    readonly property alias chartsPlaceholder: chartsPlaceholder
    readonly property alias exportDialog: exportDialog
    readonly property alias exportWaitDialog: exportWaitDialog
    readonly property alias exporter: exporter
    readonly property alias exporterProvider: exporterProvider
    readonly property string zoneUid: sortedZones.count > 0 && zonePicker.selectedIndex >= 0
                                      ? zonePicker.selector : ""

    signal requestUpdate()

    function refresh() {
        requestUpdate();
    }
    // Opens the device statistics export.
    function exportToFile() {
        exportDialog.open();
    }
    function showExportMessage(path) {
        // The main window's snackbar, reached by its id like every page does.
        const bar = typeof snackbar !== "undefined" ? snackbar : QC2.ApplicationWindow.window?.snackbar;
        let text;
        if (path === "")
            text = qsTr("Не удалось экспортировать статистику");
        else if (Qt.platform.os === "android")
            text = qsTr("Статистика успешно экспортирована");
        else
            text = qsTr("Статистика экспортирована в '%1'").arg(path);
        if (!bar)
            console.warn(text);
        else if (path !== "" && Qt.platform.os !== "android" && !FrontendSettings.kioskModeEnabled)
            bar.open(text, 4000, qsTr("Открыть"),
                     function () { EM.QmlFileDialogHelper.openLocalFile(path); });
        else
            bar.open(text, 4000);
    }
    // The height of each chart for `count` charts in a list `listHeight` high.
    function chartHeight(count, listHeight) {
        let height;
        if (count <= 1)
            height = listHeight - 12;
        else if (count === 2)
            height = (listHeight - 16) / 2 - 12;
        else
            height = listHeight / 2 - 32;
        return Math.max(height, 400);
    }

    topPadding: 0
    bottomPadding: 0

    Binding {
        target: DeviceStatisticsProviderModel
        property: "zoneUid"
        value: tab.zoneUid
    }

    Connections {
        target: tab.timeRow
        function onDateChanged(from, to) {
            tab.requestUpdate();
        }
        function onComparisonChanged(enabled, from) {
            DeviceStatisticsProviderModel.comparisonEnabled = enabled;
            tab.requestUpdate();
        }
    }

    SortFilterProxyModel {
        id: sortedZones

        sourceModel: zonesListModel
        sorters: RoleSorter { roleName: "sort" }
    }

    SortFilterProxyModel {
        id: filteredRows

        sourceModel: DeviceStatisticsProviderModel
        filters: AnyOf {
            enabled: filterField.text !== ""
            RegExpFilter {
                roleName: "deviceName"
                pattern: filterField.text
                syntax: RegExpFilter.FixedString
                caseSensitivity: Qt.CaseInsensitive
            }
            RegExpFilter {
                roleName: "fieldName"
                pattern: filterField.text
                syntax: RegExpFilter.FixedString
                caseSensitivity: Qt.CaseInsensitive
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        GridLayout {
            id: pickersFlow

            objectName: "pickersFlow"
            Layout.fillWidth: true
            columns: tab.mobileAspect ? 1 : 2
            rowSpacing: 16
            columnSpacing: 16

            ItemPickerWithSearch {
                id: zonePicker

                objectName: "zonePicker"
                Layout.fillWidth: true
                visible: sortedZones.count > 0
                label: qsTr("Зона")
                model: sortedZones
                textRole: "title"
                selectorRole: "uid"
                monitoredRoles: ["uid", "title", "sort"]
                canSelectNothing: false
            }

            EM.SearchField {
                id: filterField

                objectName: "filterField"
                Layout.fillWidth: true
                label: qsTr("Поиск")
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            ListView {
                id: chartsList

                objectName: "chartsList"
                anchors.fill: parent
                anchors.topMargin: 16
                spacing: 16
                boundsBehavior: Flickable.StopAtBounds
                model: filteredRows
                QC2.ScrollBar.vertical: scrollBar

                delegate: DevicesChart {
                    id: chartDelegate

                    function request() {
                        console.log("device statistics from", tab.timeRow.from, "comparison from",
                                    tab.timeRow.comparisonFrom);
                        DeviceStatisticsProviderModel.requestOne(
                                tab.timeRow.from, tab.timeRow.to, model.deviceType,
                                model.deviceUid, tab.timeRow.comparisonFrom);
                    }

                    objectName: "devicesChart"
                    height: tab.chartHeight(chartsList.count, chartsList.height)
                    splineColors: tab.splineColors
                    comparisonEnabled: DeviceStatisticsProviderModel.comparisonEnabled
                    timespan: tab.timeRow.type
                    from: tab.timeRow.from
                    to: tab.timeRow.to
                    comparisonFrom: tab.timeRow.comparisonFrom

                    readonly property bool rowLoaded: model.loaded
                    onRowLoadedChanged: {
                        if (!rowLoaded)
                            request();
                    }
                    Component.onCompleted: {
                        if (!model.loaded)
                            request();
                    }
                    Connections {
                        target: tab
                        function onRequestUpdate() { chartDelegate.request(); }
                    }
                }

                EM.HardMouseScroll {
                    flickable: chartsList
                    scrollbar: scrollBar
                }
            }

            FluidControls.ThinDivider {
                anchors.top: chartsList.top
                width: parent.width
                visible: !chartsList.atYBeginning
            }

            PlaceholderControl {
                id: chartsPlaceholder

                objectName: "chartsPlaceholder"
                visible: chartsList.count === 0
                color: tab.Material.backgroundColor
                icon.source: FluidControls.Utils.iconUrl("action/timeline")
                button.visible: false
                text: filterField.text === "" ? qsTr("В зоне нет устройств")
                                              : qsTr("В зоне нет устройств, удовлетворяющих критерий поиска")
            }
        }
    }

    QC2.ScrollBar {
        id: scrollBar

        parent: tab
        x: tab.width - width
        y: pickersFlow.height
        width: 8
        height: tab.height - y
        policy: QC2.ScrollBar.AsNeeded
    }
    StatisticsProvider {
        id: exporterProvider

        // The time row's range until the first export sets its own.
        from: tab.timeRow ? tab.timeRow.from : new Date()
        to: tab.timeRow ? tab.timeRow.to : new Date()
        resolution: StatisticsProvider.Hour
    }

    DevicesStatisticsExporter {
        id: exporter

        fields: ({})
        provider: exporterProvider
        onExportReady: exporter.exportToFile()
        onExportFetched: exportWaitDialog.close()
        onExportFinished: path => {
            exportWaitDialog.close();
            tab.showExportMessage(path);
        }
    }

    EM.Dialog {
        id: exportDialog

        objectName: "exportDialog"
        implicitWidth: 600
        // The dialog's width follows its content's, which follows the dialog's.
        contentWidth: implicitWidth - leftPadding - rightPadding
        title: qsTr("Экспорт в файл")
        positiveButtonText: qsTr("Экспортировать")
        positiveButton.enabled: item ? item.hasSelected && item.datesValid : false

        Export {
            id: exportView

            objectName: "exportView"
            width: exportDialog.availableWidth
            from: tab.timeRow ? tab.timeRow.from : new Date()
            to: tab.timeRow ? tab.timeRow.to : new Date()

            function accept() {
                exporter.fileFormat = selectedFormat;
                exporter.changesOnly = exportEdgesOnly;
                exporterProvider.objects = getSelectedDevices();
                // The server finds a device's rows under its type; zone-kept types have none
                // under the device alone.
                exporterProvider.types = [typePicker.selector];
                exportWaitDialog.open();
                exporterProvider.from = from;
                exporterProvider.to = to;
                exporterProvider.requestStatistics();
            }
        }
    }

    EM.Dialog {
        id: exportWaitDialog

        objectName: "exportWaitDialog"
        modal: true
        positiveButtonText: qsTr("Отмена")
        negativeButton.visible: false

        Row {
            spacing: 16

            QC2.BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                running: true
            }
            QC2.Label {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Экспортирование...")
            }
        }
    }
}
