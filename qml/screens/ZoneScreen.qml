import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQml.Models
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import ZonesListModel 1.0
import blueprints
import controls
import tiles

// The devices of one zone as a scrolling grid of device cards. A click edits a device, or
// toggles its card in the selection while one exists; press-and-hold toggles it. The header
// renames the zone, the button adds devices. The zone page builds its group actions on the
// selection interface (selectAll, deselectAll, removeSelected, getSelected).
FocusScope {
    id: screen

    property string uid: ""
    readonly property alias model: zoneObserver.item
    readonly property string zoneName: model && model.name !== undefined ? String(model.name) : ""
    readonly property bool isEmpty: grid.count === 0
    readonly property alias deviceAddDialog: deviceAddDialog
    readonly property alias deviceEditDialog: deviceEditWindow
    readonly property alias zoneNameDialog: zoneNameDialog
    readonly property alias grid: grid
    // The add button at the bottom: a message stands above it, so that a press meant for it
    // reaches it.
    readonly property var messagesKeepClear: [addButton]
    readonly property bool hasSelected: selectedGroup.items.count > 0
    readonly property bool allSelected: selectedGroup.items.count === delegateModel.items.count
    readonly property int selectedCount: selectedGroup.items.count
    // The cells share the width left over after whole 288-pixel cells.
    readonly property int tileWidth: {
        const base = 272 + 16;
        if (grid.width <= base)
            return base;
        const count = Math.floor(grid.width / base);
        const free = grid.width % base;
        return base + Math.floor(free / count);
    }
    readonly property bool darkTheme: Material.theme === Material.Dark

    signal selectedChanged()

    function selectAll() {
        if (delegateModel.items.count > 0)
            delegateModel.items.addGroups(0, delegateModel.items.count, ["selected"]);
    }

    function deselectAll() {
        if (selectedGroup.count > 0)
            selectedGroup.remove(0, selectedGroup.count);
    }

    function removeSelected() {
        const uids = [];
        for (let i = 0; i < selectedGroup.items.count; ++i)
            uids.push(selectedGroup.items.get(i).uid);
        devicesListModel.removeDevices(uids);
    }

    function getSelected() {
        const records = [];
        for (let i = 0; i < selectedGroup.items.count; ++i) {
            const record = selectedGroup.items.get(i);
            records.push({"index": record.index, "uid": record.uid, "typeUrl": record.typeUrl,
                          "typeName": record.typeName, "typeSort": record.typeSort});
        }
        return records;
    }

    EM.ModelItemObserver {
        id: zoneObserver

        sourceModel: ZonesListModel
        followRoleName: "uid"
        followValue: screen.uid
        followItemAfterSort: true
    }

    DelegateModel {
        id: delegateModel

        model: SortFilterProxyModel {
            sourceModel: devicesListModel
            filters: ValueFilter {
                roleName: "zoneUid"
                value: screen.uid
            }
            sorters: RoleSorter { roleName: "sort" }
        }

        groups: [
            DelegateModelGroup {
                id: selectedGroup

                // The selection records, kept in the group's order from its change ranges,
                // so the host reads the selection without walking the delegate model.
                property ListModel items: ListModel {}

                name: "selected"
                includeByDefault: false

                onChanged: (removed, inserted) => {
                    for (let i = 0; i < removed.length; ++i)
                        items.remove(removed[i].index, removed[i].count);
                    for (let i = 0; i < inserted.length; ++i) {
                        for (let j = 0; j < inserted[i].count; ++j) {
                            const index = inserted[i].index + j;
                            const entry = selectedGroup.get(index);
                            const row = entry.model;
                            const typeInfo = row.typeInfo ? row.typeInfo : {};
                            items.insert(index, {
                                "index": entry.itemsIndex,
                                "uid": String(row.uid),
                                "typeUrl": typeInfo.url !== undefined ? String(typeInfo.url) : "",
                                "typeName": typeInfo.name !== undefined ? String(typeInfo.name) : "",
                                "typeSort": typeInfo.sortOrder !== undefined ? Number(typeInfo.sortOrder) : 0
                            });
                        }
                    }
                    screen.selectedChanged();
                }
            }
        ]

        delegate: Item {
            id: cell

            required property var model
            required property int index
            readonly property bool selected: cell.DelegateModel.inSelected
            property bool animate: false

            objectName: "zoneTile " + model.uid
            width: screen.tileWidth
            height: 192 + 16

            DeviceTile {
                id: tile

                x: 0
                y: 0
                width: screen.tileWidth - 16
                height: 192
                model: cell.model
                index: cell.index
                elevation: screen.darkTheme ? 1 : 0
                removeButtonVisible: !screen.hasSelected
                onClicked: {
                    if (screen.hasSelected)
                        cell.DelegateModel.inSelected = !cell.DelegateModel.inSelected;
                    else
                        deviceEditWindow.openDialog(String(cell.model.uid));
                }
                onPressAndHold: cell.DelegateModel.inSelected = !cell.DelegateModel.inSelected
                onRemoveClicked: devicesListModel.removeDevices([String(cell.model.uid)])

                Behavior on width { enabled: cell.animate; NumberAnimation { duration: 120 } }
                Behavior on height { enabled: cell.animate; NumberAnimation { duration: 120 } }
                Behavior on x { enabled: cell.animate; NumberAnimation { duration: 120 } }
                Behavior on y { enabled: cell.animate; NumberAnimation { duration: 120 } }
                Behavior on elevation { enabled: cell.animate; NumberAnimation { duration: 120 } }

                Rectangle {
                    id: selectionCircle

                    objectName: "selectionCircle"
                    x: 16
                    y: 16
                    z: 10
                    width: 40
                    height: 40
                    radius: 20
                    antialiasing: true
                    visible: screen.hasSelected
                    border.width: 2
                    border.color: Material.primaryTextColor
                    color: Material.backgroundColor

                    Behavior on color { enabled: cell.animate; ColorAnimation { duration: 120 } }
                    Behavior on border.color { enabled: cell.animate; ColorAnimation { duration: 120 } }

                    FluidControls.Icon {
                        id: checkIcon

                        anchors.centerIn: parent
                        source: FluidControls.Utils.iconUrl("action/done")
                        Material.theme: Material.Dark
                        color: Material.iconColor
                        opacity: 0

                        Behavior on opacity { enabled: cell.animate; NumberAnimation { duration: 120 } }
                    }
                }
            }

            states: State {
                name: "selected"
                when: cell.selected

                PropertyChanges {
                    target: tile
                    elevation: 3
                    width: screen.tileWidth - 8
                    height: 200
                    x: -4
                    y: -4
                }
                PropertyChanges {
                    target: selectionCircle
                    color: screen.darkTheme ? Material.switchCheckedHandleColor : Material.accentColor
                    border.color: screen.darkTheme ? Material.switchCheckedHandleColor
                                                   : Material.accentColor
                }
                PropertyChanges {
                    target: checkIcon
                    opacity: 1
                }
            }

            // Cards appear in their final state; only later changes animate, and only while
            // the cell is shown.
            Component.onCompleted: animate = Qt.binding(function() { return cell.visible; })
        }
    }

    // Every touch on the screen, on a card or beside the cards, is shown to the removal guard:
    // one away from the spot of a removal aims anew, so the next tap at the spot is no second
    // tap of a double tap. The mouse is shown to it wherever it moves, too: the cards see it
    // only over themselves, and a pointer that went off them to the free space and came back
    // at the spot had never been seen away. Seen before what it lands on, without taking the
    // touch or the hover from that.
    Item {
        anchors.fill: parent
        z: 100

        PointHandler {
            id: finger

            acceptedDevices: PointerDevice.TouchScreen
            onActiveChanged: {
                if (active)
                    RemovalGuard.touchAt(screen.Window.window, finger.point.scenePosition)
            }
        }

        HoverHandler {
            onPointChanged: RemovalGuard.pointerAt(screen.Window.window, point.scenePosition)
        }
    }

    GridView {
        id: grid

        objectName: "zoneGrid"
        anchors.fill: parent
        cellWidth: screen.tileWidth
        cellHeight: 192 + 16
        model: delegateModel
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {
            id: scrollBar

            width: 8
            z: 2
        }

        header: Item {
            width: grid.width
            height: nameItem.implicitHeight + 16

            FluidControls.ListItem {
                id: nameItem

                objectName: "zoneNameHeader"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: screen.zoneName
                subText: qsTr("Нажмите, чтобы изменить название зоны")
                onClicked: zoneNameDialog.open()
            }
        }

        footer: Item {
            width: grid.width
            height: 64
        }
    }

    EM.HardMouseScroll {
        anchors.fill: grid
        flickable: grid
        scrollbar: scrollBar
    }

    EM.ExtendedFAB {
        id: addButton

        objectName: "zoneAddButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        highlighted: true
        text: qsTr("Добавить")
        icon.source: FluidControls.Utils.iconUrl("content/add")
        extended: grid.visibleArea.yPosition <= 0
                  || grid.visibleArea.yPosition >= 1 - 1.1 * grid.visibleArea.heightRatio
        onClicked: deviceAddDialog.openDialog(screen.uid)
    }

    PlaceholderControl {
        id: placeholder

        objectName: "zonePlaceholder"
        readonly property real headerHeight: grid.headerItem ? grid.headerItem.height : 0

        anchors.topMargin: screen.height - headerHeight > implicitHeight ? headerHeight : 0
        visible: screen.isEmpty
        title: qsTr("Пустая зона")
        text: qsTr("Эта зона не содержит устройств, для начала работы добавьте устройства")
        onClicked: deviceAddDialog.openDialog(screen.uid)
    }

    TileFieldListEditDialog {
        id: listEditDialog
    }

    DeviceAddDialog {
        id: deviceAddDialog
    }

    DeviceEditDialog {
        id: deviceEditWindow
    }

    EM.Dialog {
        id: zoneNameDialog

        title: qsTr("Изменить название зоны")
        closesOnAnswer: true
        positiveButtonText: qsTr("Ок")
        negativeButtonText: qsTr("Отмена")
        positiveButton.enabled: !item || item.connected
        implicitWidth: 520
        // The dialog's own width follows its content; these forms take the width they are given.
        width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth

        // Starts from the zone's name; another station's rename reaches it while it is not
        // edited here, never over an edit.
        EM.TextField {
            id: zoneNameField

            property string zoneUid: screen.uid
            // The connection is up: OK waits for it, the name kept.
            readonly property bool connected: merge.connected

            function accept(answer) {
                return ZonesListModel.changeZoneName(zoneUid, text, merge.answering(answer));
            }

            objectName: "zoneNameField"
            width: parent ? parent.width : implicitWidth
            onAccepted: zoneNameDialog.confirm()
            label: qsTr("Название зоны")
            helperText: merge.gone ? qsTr("Зоны нет на сервере: она удалена на другой станции. Изменения не будут сохранены.")
                                   : ""
            focus: true
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            Component.onCompleted: {
                text = screen.zoneName;
                merge.start();
            }

            FieldMerge {
                id: merge
                editor: "zone name"

                // Null once another station removed the zone: no rename, its name held as the
                // server last held it. Read from the zone itself, whose going empties the name
                // on the same change.
                server: {
                    const zone = screen.model;
                    if (zone && zone.uid !== undefined)
                        return { "name": zone.name !== undefined ? String(zone.name) : "" };
                    return null;
                }
                fields: () => ({ "name": zoneNameField.text })
                subjectOf: record => qsTr("Зона «%1»").arg(record.name !== undefined ? record.name : screen.zoneName)
                labels: ({ "name": qsTr("Название зоны") })
                onTakeIn: values => zoneNameField.text = values.name
            }
        }
    }
}
