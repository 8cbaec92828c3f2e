import QtQuick
import QtQuick.Controls.Material
import QtQuick.Window
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import colors 1.0
import charts
import VuraroduRozovedo as EM

// How many lamps, lamp groups and contactor blocks run at each power level: a ring with a
// legend from the highest level down. A burst of state changes is counted once, a second
// after its first change; the tab's refresh counts at once.
Column {
    id: column

    readonly property alias pieModel: pieModel
    readonly property alias lampModel: lampModel
    readonly property alias updateDelayTimer: updateDelayTimer
    readonly property alias chart: chart
    readonly property alias legendColumn: legendColumn
    readonly property real hairline: Math.round(4 / Screen.devicePixelRatio) / 4

    function refresh() {
        updatePie();
    }

    // Counts the devices by power level (the integer at or below their power) into pieModel,
    // one entry per level in ascending order, reusing its entries.
    function updatePie(data) {
        const levels = lampModel.countLevels("state", "power");
        if (pieModel.count > levels.length)
            pieModel.remove(levels.length, pieModel.count - levels.length);
        for (let k = 0; k < levels.length; ++k) {
            const entry = {
                percent: levels[k].level,
                count: levels[k].count,
                color: String(Colors.brightnessToColor(levels[k].level))
            };
            if (k < pieModel.count)
                pieModel.set(k, entry);
            else
                pieModel.append(entry);
        }
    }

    spacing: 8

    SortFilterProxyModel {
        id: lampModel

        sourceModel: devicesListModel
        filters: [
            AnyOf {
                ValueFilter { roleName: "commonType"; value: "polling_lamp" }
                ValueFilter { roleName: "commonType"; value: "lamp_group" }
                ValueFilter { roleName: "commonType"; value: "polling_contactor" }
            },
            ZoneAccessFilter { roleName: "zoneUid" }
        ]
        onCountChanged: updateDelayTimer.start()
    }

    ListModel {
        id: pieModel

        ListElement { percent: 0; count: 1; color: "#090909" }
    }

    SortFilterProxyModel {
        id: legendModel

        sourceModel: pieModel
        sorters: RoleSorter { roleName: "percent"; sortOrder: Qt.DescendingOrder }
    }

    Timer {
        id: updateDelayTimer

        interval: 1000
        repeat: false
        onTriggered: column.updatePie()
    }

    Connections {
        target: devicesListModel
        function onDeviceStatesUpdated() {
            if (!updateDelayTimer.running)
                updateDelayTimer.start();
        }
    }

    Connections {
        target: Colors
        function onThemeChanged() { column.refresh(); }
    }

    FluidControls.HeadlineLabel {
        width: column.width
        elide: Text.ElideRight
        text: qsTr("Распределение мощности светильников")
    }

    Item {
        id: area

        width: column.width
        height: Math.max(480, legendColumn.height)

        PieChart {
            id: chart

            objectName: "lightsPie"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.right: legendColumn.left
            anchors.rightMargin: 16
            height: 480
            thickness: 80
            valueSources: ModelSource { model: pieModel; roleName: "count" }
            colorSource: ModelSource { model: pieModel; roleName: "color" }
        }

        FluidControls.Placeholder {
            objectName: "lightsPlaceholder"
            anchors.fill: chart
            visible: lampModel.count === 0
            enabled: false
            icon.source: "qrc:/icons/tarvik/lightbulb.svg"
            text: qsTr("В системе нет светильников")
        }

        Column {
            id: legendColumn

            anchors.top: parent.top
            anchors.right: parent.right
            spacing: 8

            Repeater {
                id: legendRepeater

                model: legendModel
                delegate: Row {
                    required property var model

                    objectName: "legendRow"
                    spacing: 8

                    Rectangle {
                        width: 24
                        height: 24
                        radius: EM.MaterialStyle.SmallScale
                        color: parent.model.color
                        border.width: column.hairline
                        border.color: Material.dividerColor
                    }
                    FluidControls.BodyLabel {
                        objectName: "legendText"
                        anchors.verticalCenter: parent.verticalCenter
                        level: 0
                        elide: Text.ElideRight
                        color: Material.secondaryTextColor
                        text: parent.model.percent + "%: " + parent.model.count
                    }
                }
            }
        }
    }
}
