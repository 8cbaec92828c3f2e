import QtQuick
import QtQuick.Controls
import QtTest
import SortFilterProxyModel 0.2
import blueprints
import controls
import TarvikTest 1.0

// The device list on the live site's models: the given devices as rows in sort order, the
// edit menu and the add button only in editing mode, removal from the menu at once.
TestCase {
    id: testCase

    name: "DevicesListView"
    when: windowShown
    visible: true
    width: 800
    height: 800

    TileFieldListEditDialog {
        id: listEditDialog
    }

    SortFilterProxyModel {
        id: sensors

        sourceModel: devicesListModel
        filters: ValueFilter { roleName: "url"; value: "PollingLightSensor.qml" }
    }

    SortFilterProxyModel {
        id: lamps

        sourceModel: devicesListModel
        filters: ValueFilter { roleName: "url"; value: "LampPro.qml" }
    }

    DevicesListView {
        id: list

        width: 600
    }

    function cleanup() {
        shopController.isEditingEnabled = false;
        if (list.deviceEditDialog.opened)
            list.deviceEditDialog.reject();
        tryVerify(function() { return !list.deviceEditDialog.visible && !list.deviceEditMenu.visible; }, TestSupport.waitMs);
    }

    function test_1_rowsAndEditing() {
        tryVerify(function() { return sensors.count > 0 && lamps.count > 0; }, TestSupport.waitMs);
        const shown = [sensors.get(0, "uid"), lamps.get(0, "uid")];
        list.devices = shown;
        tryCompare(list, "count", 2, TestSupport.waitMs);
        // As tall as its rows: both are made, none scrolled away.
        tryVerify(function() { return list.itemAtIndex(0) && list.itemAtIndex(1); }, TestSupport.waitMs);
        compare(list.height, list.contentHeight);
        verify(list.height >= list.itemAtIndex(0).height + list.itemAtIndex(1).height);
        const first = list.itemAtIndex(0);
        verify(first.icon.source.toString() !== "");
        verify(!first.rightItem.visible);
        compare(first.rightItem.width, 0);
        verify(!list.footerItem.children[0].visible);

        shopController.isEditingEnabled = true;
        verify(first.rightItem.visible);
        verify(list.footerItem.children[0].visible);
        mouseClick(list.footerItem.children[0]);
        tryVerify(function() { return list.deviceAddDialog.opened; }, TestSupport.waitMs);
        list.deviceAddDialog.reject();
        tryVerify(function() { return !list.deviceAddDialog.visible; }, TestSupport.waitMs);

        // The menu opens at the row's button; "Редактировать..." edits that row's device.
        const row = list.itemAtIndex(1);
        mouseClick(row.rightItem);
        tryVerify(function() { return list.deviceEditMenu.opened; }, TestSupport.waitMs);
        const uid = list.deviceEditMenu.deviceUid;
        verify(shown.indexOf(uid) >= 0);
        mouseClick(list.deviceEditMenu.itemAt(0));
        tryVerify(function() { return list.deviceEditDialog.opened; }, TestSupport.waitMs);
        compare(list.deviceEditDialog.uids, [uid]);
    }

    function test_2_removeFromMenu() {
        shopController.isEditingEnabled = true;
        const uid = sensors.get(0, "uid");
        list.devices = [uid];
        tryCompare(list, "count", 1, TestSupport.waitMs);
        tryVerify(function() { return list.itemAtIndex(0); }, TestSupport.waitMs);
        waitForRendering(list, TestSupport.waitMs);
        mouseClick(list.itemAtIndex(0).rightItem);
        tryVerify(function() { return list.deviceEditMenu.opened; }, TestSupport.waitMs);
        mouseClick(list.deviceEditMenu.itemAt(1));
        tryVerify(function() { return devicesListModel.getByUid(uid).uid === undefined; }, TestSupport.waitMs);
        tryCompare(list, "count", 0, TestSupport.waitMs);
    }
}
