import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2

// Every electricity meter's consumed energy and its per-phase power, voltage, current and
// power factor, phases told apart by colour; "--" throughout once the meter has missed five
// polls in a row.
Item {
    id: column

    property var colorModel: ["#00a84c", "#0071c9", "#f24941"]
    readonly property alias metersRepeater: metersRepeater
    // Polls missed in a row from which a meter's values are no longer trusted.
    readonly property int untrustedErrors: 5

    // Three decimals at most: value × 1000 to the nearest integer (halves up), ÷ 1000.
    function formatNumber(value) {
        return Math.round(Number(value) * 1000) / 1000;
    }
    // The value and its unit, or "--" when the meter's values cannot be trusted.
    function valueText(value, unit, errors) {
        if (errors >= untrustedErrors || value === undefined || value === null || isNaN(Number(value)))
            return "--";
        const number = String(formatNumber(value));
        return unit === "" ? number : number + " " + unit;
    }

    // The placeholder counts while hidden too.
    implicitHeight: headline.height + 8 + Math.max(placeholder.implicitHeight, meterList.height)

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
        sorters: RoleSorter { roleName: "sort" }
    }

    FluidControls.HeadlineLabel {
        id: headline

        width: column.width
        elide: Text.ElideRight
        text: qsTr("Электросчетчики")
    }

    Column {
        id: meterList

        y: headline.height + 8
        width: column.width
        spacing: 8

        Repeater {
            id: metersRepeater

            model: meters
            delegate: Column {
                id: meterRoot

                required property var model
                readonly property var meter: model
                readonly property var meterState: model.state ?? ({})
                readonly property int errors: Number(meterState.errors ?? 0)
                readonly property real quarter: width / 4

                objectName: "meterRoot"
                width: meterList.width

                FluidControls.DialogLabel {
                    width: meterRoot.width
                    elide: Text.ElideRight
                    text: meterRoot.meter.prettyString
                }

                Repeater {
                    model: [
                        { label: qsTr("Потреблено"), key: "energy", unit: qsTr("кВт-ч") },
                        { label: qsTr("Мощность"), key: "powers", unit: qsTr("Вт") },
                        { label: qsTr("Напряжение"), key: "voltages", unit: qsTr("В") },
                        { label: qsTr("Сила тока"), key: "amperages", unit: qsTr("А") },
                        { label: qsTr("cosφ"), key: "cosines", unit: "" }
                    ]
                    delegate: Row {
                        id: valueRow

                        required property var modelData
                        readonly property bool single: modelData.key === "energy"
                        readonly property var values: meterRoot.meterState[modelData.key]

                        objectName: "meterRow_" + modelData.key
                        width: meterRoot.width

                        FluidControls.BodyLabel {
                            width: meterRoot.quarter
                            elide: Text.ElideRight
                            color: Material.secondaryTextColor
                            text: valueRow.modelData.label
                        }
                        FluidControls.BodyLabel {
                            objectName: "meterValue"
                            visible: valueRow.single
                            width: meterRoot.quarter * 3
                            elide: Text.ElideRight
                            color: Material.secondaryTextColor
                            text: column.valueText(valueRow.values, valueRow.modelData.unit,
                                                   meterRoot.errors)
                        }
                        Repeater {
                            model: valueRow.single ? 0 : 3
                            delegate: FluidControls.BodyLabel {
                                required property int index

                                objectName: "meterValue"
                                width: meterRoot.quarter
                                elide: Text.ElideRight
                                color: column.colorModel[index]
                                text: column.valueText(valueRow.values ? valueRow.values[index] : undefined,
                                                       valueRow.modelData.unit, meterRoot.errors)
                            }
                        }
                    }
                }
            }
        }
    }

    FluidControls.Placeholder {
        id: placeholder

        objectName: "metersPlaceholder"
        anchors.fill: parent
        visible: metersRepeater.count === 0
        enabled: false
        icon.source: "qrc:/icons/tarvik/counter.svg"
        text: qsTr("В системе нет счетчиков")
    }
}
