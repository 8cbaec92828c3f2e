import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import charts
import controls

// The fault states of one zone's devices over the page's range: one card per device, each
// fault kind a band in its colour over the time the device was in that state. The range is
// copied into the provider before the list makes any card, so no card asks for an old range.
Item {
    id: view

    required property var timeRow
    readonly property bool mobileAspect: QC2.ApplicationWindow.window?.mobileAspect ?? false
    readonly property alias zonePicker: zonePicker
    readonly property alias filterField: filterField
    readonly property alias chartRepeater: chartRepeater

    signal requestUpdate()

    // The height of each card for `count` cards in a list `listHeight` high whose header is
    // `headerHeight` high.
    function cardHeight(count, listHeight, headerHeight) {
        const available = listHeight - headerHeight;
        let height;
        if (count <= 1)
            height = available - 32;
        else if (count === 2)
            height = (available - 16) / 2 - 16;
        else
            height = listHeight / 2 - 32;
        return Math.max(height, 400);
    }

    Component.onCompleted: {
        deviceFaultsProvider.from = timeRow.from;
        deviceFaultsProvider.to = timeRow.to;
        chartRepeater.model = filteredRows;
    }

    Connections {
        target: view.timeRow
        function onDateChanged(from, to) {
            deviceFaultsProvider.from = from;
            deviceFaultsProvider.to = to;
            view.requestUpdate();
        }
    }

    SortFilterProxyModel {
        id: sortedZones

        sourceModel: zonesListModel
        sorters: RoleSorter { roleName: "sort" }
    }

    SortFilterProxyModel {
        id: filteredRows

        sourceModel: deviceFaultsProvider
        sorters: RoleSorter { roleName: "sort" }
        filters: [
            RegExpFilter {
                enabled: filterField.text !== ""
                roleName: "name"
                pattern: filterField.text
                syntax: RegExpFilter.FixedString
                caseSensitivity: Qt.CaseInsensitive
            },
            ZoneAccessFilter { roleName: "zoneUid" }
        ]
    }

    GridLayout {
        id: pickerLayout

        objectName: "pickerLayout"
        x: 16
        width: parent.width - 32
        columns: view.mobileAspect ? 1 : 2
        rowSpacing: 16
        columnSpacing: 16

        ItemPickerWithSearch {
            id: zonePicker

            objectName: "zonePicker"
            Layout.fillWidth: true
            label: qsTr("Зона")
            model: sortedZones
            textRole: "title"
            selectorRole: "uid"
            monitoredRoles: ["uid", "title", "sort"]
            canSelectNothing: false
            // The picker settles on its first zone before its index follows that choice: the
            // provider takes the zone once both agree, whichever of the two comes last.
            function applyZone() {
                if (selectedIndex >= 0 && selector !== undefined && selector !== "")
                    deviceFaultsProvider.zoneUid = selector;
            }
            onSelectorChanged: applyZone()
            onSelectedIndexChanged: applyZone()
        }

        EM.SearchField {
            id: filterField

            objectName: "filterField"
            Layout.fillWidth: true
            label: qsTr("Поиск")
        }
    }

    ListView {
        id: chartRepeater

        objectName: "chartRepeater"
        anchors.top: pickerLayout.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16
        clip: true
        boundsBehavior: ListView.StopAtBounds
        QC2.ScrollBar.vertical: scrollBar

        header: Column {
            width: chartRepeater.width

            Item { width: 1; height: 16 }
            Rectangle {
                id: legendCard

                objectName: "legendCard"
                width: parent.width
                height: legendFlow.implicitHeight + 32
                visible: deviceFaultsProvider.usedFaultCodes.length > 0
                color: view.Material.theme === Material.Light
                       ? "white" : Qt.tint(view.Material.backgroundColor, Qt.rgba(0, 0, 0, 0.5))
                radius: EM.MaterialStyle.MediumScale
                border.color: view.Material.dividerColor
                border.width: Math.round(4 / Screen.devicePixelRatio) / 4

                Flow {
                    id: legendFlow

                    objectName: "legendFlow"
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 16

                    Repeater {
                        model: deviceFaultsProvider.usedFaultCodes.slice().sort((a, b) => a - b)

                        Row {
                            required property int modelData

                            objectName: "legendEntry"
                            spacing: 8

                            Rectangle {
                                objectName: "legendColor"
                                width: 12
                                height: 12
                                anchors.verticalCenter: parent.verticalCenter
                                color: DeviceFaultColors.color(parent.modelData, view.Material.theme)
                            }
                            FluidControls.CaptionLabel {
                                objectName: "legendText"
                                level: 1
                                text: deviceFaultsProvider.faultCodes[parent.modelData] ?? ""
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 16 }
        }

        delegate: TimeChartBase {
            id: chart

            required property int index
            required property var model
            readonly property bool rowLoaded: model.loaded
            readonly property alias loadingPlaceholder: loadingPlaceholder
            readonly property alias failurePlaceholder: failurePlaceholder
            readonly property alias listButton: listButton
            readonly property alias refreshButton: refreshButton

            function request() {
                deviceFaultsProvider.requestOne(model.uid);
            }

            objectName: "faultsChart"
            from: deviceFaultsProvider.from
            to: deviceFaultsProvider.to
            dataStart: deviceFaultsProvider.from
            dataEnd: deviceFaultsProvider.to
            chartMinimum: 0
            chartMaximum: 1
            yRange.from: 0.1
            yRange.to: 1.1
            yLines.major.count: 0
            yLabels.source: ArraySource { array: [] }
            timespan: view.timeRow.type
            width: chartRepeater.width
            height: view.cardHeight(chartRepeater.count, chartRepeater.height,
                                    chartRepeater.headerItem ? chartRepeater.headerItem.height : 0)
            lineWidth: view.timeRow.type === "year" ? 1 : defaultLineWidth
            fillOpacity: view.timeRow.type === "year" ? 0.5 : 0.1
            chartTopMargin: 48
            colorSource: ArraySource {
                wrap: true
                array: deviceFaultsProvider.faultCodeNumbers.map(
                           code => DeviceFaultColors.color(code, view.Material.theme))
            }

            Component.onCompleted: {
                if (!model.loaded)
                    request();
            }
            Connections {
                target: view
                function onRequestUpdate() { chart.request(); }
            }

            // A new history replaces every series at once, when its last source exists.
            Instantiator {
                id: sources

                model: chart.model.faultsModel
                delegate: ArraySource {
                    required property var modelData
                    array: modelData
                }
                function publish() {
                    const series = chart.model.faultsModel ?? [];
                    if (count !== series.length)
                        return;
                    const list = [];
                    for (let i = 0; i < count; ++i)
                        list.push(objectAt(i));
                    chart.valueSources = list;
                }
                onObjectAdded: publish()
                onObjectRemoved: publish()
            }

            FluidControls.CaptionLabel {
                objectName: "cardTitle"
                level: 2
                text: chart.model.name ?? ""
                elide: Text.ElideRight
                x: 16
                width: buttonsRow.x - x - 8
                anchors.verticalCenter: buttonsRow.verticalCenter
            }

            Row {
                id: buttonsRow

                anchors.top: parent.top
                anchors.topMargin: 8
                anchors.right: parent.right
                anchors.rightMargin: 16
                spacing: 8

                QC2.Button {
                    id: listButton

                    objectName: "listButton"
                    text: qsTr("Списком")
                    // A history not read (yet) has no records to list: its empty list would
                    // read as a device without faults. The card says why instead.
                    enabled: chart.model.loaded && (chart.model.error ?? "") === ""
                    onClicked: {
                        // The main window's navigator, reached by its id like every page does.
                        const navigator = typeof nav !== "undefined" ? nav
                                                                     : QC2.ApplicationWindow.window?.nav;
                        if (navigator)
                            navigator.show("faults_history_list", {"title": chart.model.name,
                                                                   "model": chart.model.faultsList});
                        else
                            console.warn("no navigator to open the fault records of", chart.model.name);
                    }
                }
                QC2.ToolButton {
                    id: refreshButton

                    objectName: "refreshButton"
                    display: QC2.AbstractButton.IconOnly
                    icon.source: FluidControls.Utils.iconUrl("action/cached")
                    text: qsTr("Обновить")
                    QC2.ToolTip.visible: hovered
                    QC2.ToolTip.text: text
                    onClicked: chart.request()
                }
            }

            QC2.BusyIndicator {
                id: loadingPlaceholder

                objectName: "loadingPlaceholder"
                parent: chart.chartContainer
                anchors.centerIn: parent
                visible: !chart.model.loaded
                running: visible
            }

            // A request that failed ends the wait and says why; the refresh button asks again.
            PlaceholderControl {
                id: failurePlaceholder

                objectName: "historyFailure"
                parent: chart.chartContainer
                visible: chart.model.loaded && (chart.model.error ?? "") !== ""
                color: chart.color
                title: qsTr("Не удалось прочитать историю сбоев")
                text: chart.model.error ?? ""
                icon.source: FluidControls.Utils.iconUrl("alert/error_outline")
                button.visible: false
            }
        }

        EM.HardMouseScroll {
            flickable: chartRepeater
            scrollbar: scrollBar
        }
    }

    QC2.ScrollBar {
        id: scrollBar

        parent: view
        x: view.width - width
        y: chartRepeater.y
        width: 8
        height: view.height - y
        policy: QC2.ScrollBar.AsNeeded
    }
}
