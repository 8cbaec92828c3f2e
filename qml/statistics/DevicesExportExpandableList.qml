import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQml.Models
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import ModelToArrayAdapter 1.0

// The devices of the given types as a tree of plan parts, zones and devices, to choose devices
// from. Each zone keeps its devices' selection in a delegate model group, so a device stays
// chosen while its zone is folded; a zone's box shows whether none, some or all are chosen.
Column {
    id: list

    required property var deviceTypes
    readonly property int count: partsRepeater.count
    property real leftPadding: 16
    property real rightPadding: 16
    // Devices chosen in all zones.
    property int selectedCount: 0

    // The uids of the chosen devices, by plan part, zone and device order.
    function getDevices() {
        const uids = [];
        for (let p = 0; p < partsRepeater.count; ++p) {
            const part = partsRepeater.itemAt(p);
            for (let z = 0; part && z < part.zoneRepeater.count; ++z) {
                const zone = part.zoneRepeater.itemAt(z);
                if (zone)
                    uids.push(...zone.selectedUids());
            }
        }
        return uids;
    }
    function recount() {
        let selected = 0;
        for (let p = 0; p < partsRepeater.count; ++p) {
            const part = partsRepeater.itemAt(p);
            for (let z = 0; part && z < part.zoneRepeater.count; ++z)
                selected += part.zoneRepeater.itemAt(z)?.selectedGroup.count ?? 0;
        }
        selectedCount = selected;
    }
    function iconFor(commonType) {
        const kind = commonType ? String(commonType) : "";
        if (kind.indexOf("contactor") >= 0)
            return "qrc:/icons/tarvik/switch.svg";
        if (kind.indexOf("sensor") >= 0)
            return FluidControls.Utils.iconUrl("image/blur_circular");
        if (kind.indexOf("lamp") >= 0)
            return "qrc:/icons/tarvik/lightbulb.svg";
        if (kind.indexOf("meter") >= 0)
            return "qrc:/icons/tarvik/counter.svg";
        if (kind.indexOf("beacon") >= 0)
            return FluidControls.Utils.iconUrl("device/wifi_tethering");
        return "";
    }

    // A zone's row: the text folds and unfolds the zone, the box on the right chooses all or
    // none of its devices. Unfolded is kept in `highlighted`.
    component FoldableListItem: FluidControls.ListItem {
        id: foldable

        property alias checkState: zoneBox.checkState
        readonly property alias checkBox: zoneBox

        signal boxClicked()

        showDivider: true
        dividerInset: 24
        leftPadding: list.leftPadding
        rightPadding: list.rightPadding
        background: Item {
            FluidControls.ThinDivider {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: foldable.dividerInset
            }
        }
        onClicked: highlighted = !highlighted

        leftItem: FluidControls.Icon {
            objectName: "foldIcon"
            source: FluidControls.Utils.iconUrl("navigation/arrow_drop_down")
            color: foldable.highlighted ? foldable.Material.accent : foldable.Material.iconColor
            rotation: foldable.highlighted ? 180 : 0

            Behavior on color { ColorAnimation { duration: 200 } }
            Behavior on rotation { NumberAnimation { duration: 200 } }
        }

        rightItem: Item {
            width: 24
            height: 24

            QC2.CheckBox {
                id: zoneBox

                objectName: "zoneCheckBox"
                anchors.centerIn: parent
                padding: 0
                hoverEnabled: false
                tristate: true
                Material.accent: foldable.Material.theme === Material.Dark
                                 ? foldable.Material.switchCheckedHandleColor
                                 : foldable.Material.accent
                nextCheckState: function () {
                    return checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked;
                }
                onClicked: foldable.boxClicked()
            }
        }
    }

    SortFilterProxyModel {
        id: typedDevices

        sourceModel: devicesListModel
        filters: [
            ValueSetFilter {
                roleName: "url"
                values: list.deviceTypes
            },
            ZoneAccessFilter { roleName: "zoneUid" }
        ]
        sorters: RoleSorter { roleName: "sort" }
    }
    ModelToArrayAdapter {
        id: zoneUids

        model: typedDevices
        roles: "zoneUid"
    }
    SortFilterProxyModel {
        id: zones

        sourceModel: zonesListModel
        filters: ValueSetFilter {
            roleName: "uid"
            values: zoneUids.array
        }
        sorters: RoleSorter { roleName: "sort" }
    }
    ModelToArrayAdapter {
        id: partUids

        model: zones
        roles: "partUid"
    }
    SortFilterProxyModel {
        id: parts

        sourceModel: shopPartsListModel
        filters: ValueSetFilter {
            roleName: "uid"
            values: partUids.array
        }
        sorters: RoleSorter { roleName: "sort" }
    }

    Repeater {
        id: partsRepeater

        model: parts

        Column {
            id: partBlock

            required property string uid
            required property string name
            readonly property alias zoneRepeater: zoneRepeater

            width: list.width

            FluidControls.Subheader {
                objectName: "exportPartHeader"
                width: parent.width
                leftPadding: list.leftPadding
                rightPadding: list.rightPadding
                text: partBlock.name
                background: Rectangle {
                    color: Qt.rgba(partBlock.Material.foreground.r, partBlock.Material.foreground.g,
                                   partBlock.Material.foreground.b, 0.06)

                    FluidControls.ThinDivider {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                    }
                }
            }

            Repeater {
                id: zoneRepeater

                model: SortFilterProxyModel {
                    sourceModel: zones
                    filters: ValueFilter { roleName: "partUid"; value: partBlock.uid }
                }

                Column {
                    id: zoneBlock

                    required property string uid
                    required property string name
                    readonly property alias selectedGroup: selectedGroup
                    readonly property alias zoneRow: zoneRow
                    readonly property int selectionState: selectedGroup.count === 0
                                                          ? Qt.Unchecked
                                                          : selectedGroup.count < zoneDevices.items.count
                                                            ? Qt.PartiallyChecked : Qt.Checked

                    function selectedUids() {
                        const uids = [];
                        for (let i = 0; i < selectedGroup.count; ++i)
                            uids.push(selectedGroup.get(i).model.uid);
                        return uids;
                    }
                    function selectAll(selected) {
                        if (selected && selectedGroup.count < zoneDevices.items.count)
                            zoneDevices.items.addGroups(0, zoneDevices.items.count, "selected");
                        else if (!selected && selectedGroup.count > 0)
                            zoneDevices.items.removeGroups(0, zoneDevices.items.count, "selected");
                    }

                    objectName: "exportZone"
                    width: list.width

                    DelegateModel {
                        id: zoneDevices

                        model: SortFilterProxyModel {
                            sourceModel: typedDevices
                            filters: ValueFilter { roleName: "zoneUid"; value: zoneBlock.uid }
                        }
                        groups: [
                            DelegateModelGroup {
                                id: visibleGroup

                                name: "visible"
                                includeByDefault: false
                            },
                            DelegateModelGroup {
                                id: selectedGroup

                                name: "selected"
                                includeByDefault: false
                                onCountChanged: list.recount()
                            }
                        ]
                        filterOnGroup: "visible"

                        delegate: EM.CheckBox {
                            id: deviceRow

                            required property var model

                            objectName: "exportDevice"
                            width: list.width
                            leftCheckbox: false
                            leftPadding: list.leftPadding * 2
                            rightPadding: list.rightPadding
                            showDivider: true
                            dividerInset: leftPadding
                            text: model.prettyString
                            icon.source: list.iconFor(model.commonType)
                            // The row toggles itself on a click; the group holds the choice.
                            onCheckedChanged: {
                                if (DelegateModel.inSelected !== checked)
                                    DelegateModel.inSelected = checked;
                            }

                            Binding on checked {
                                value: deviceRow.DelegateModel.inSelected
                                restoreMode: Binding.RestoreNone
                            }
                        }
                    }

                    FoldableListItem {
                        id: zoneRow

                        objectName: "exportZoneRow"
                        width: list.width
                        text: zoneBlock.name
                        onBoxClicked: zoneBlock.selectAll(checkState === Qt.Checked)
                        onHighlightedChanged: {
                            if (highlighted)
                                zoneDevices.items.addGroups(0, zoneDevices.items.count, "visible");
                            else
                                zoneDevices.items.removeGroups(0, zoneDevices.items.count, "visible");
                        }

                        Binding on checkState {
                            value: zoneBlock.selectionState
                            restoreMode: Binding.RestoreNone
                        }
                    }

                    Repeater {
                        model: zoneDevices
                    }
                }
            }
        }
    }
}
