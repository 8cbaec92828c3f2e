import QtQuick
import QtTest
import statistics 1.0
import TarvikTest 1.0

// The current faults list over small stand-ins of the client's models, found by the names the
// client gives them: grouping by plan part and zone, headers only above faults, the last group
// of devices outside every placed zone, the placeholder and the red duration.
Item {
    id: root

    width: 900
    height: 700

    ListModel { id: shopPartsListModel }
    ListModel { id: zonesListModel }
    ListModel { id: devicesListModel }
    QtObject {
        id: serverTimeController

        property var time: new Date(2024, 2, 4, 8, 20, 30)
    }

    Component {
        id: viewComponent

        DeviceFaultsCurrent {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "DeviceFaultsCurrent"
        when: windowShown

        property var view: null

        function device(uid, zone, code, sort) {
            return { "uid": uid, "zoneUid": zone, "faultCode": code, "sort": sort,
                     "prettyString": "Светильник " + uid,
                     "faultCodeString": code === 0 ? "Нормальная работа"
                                                   : code === 1 ? "Ошибка связи" : "Сбой " + code,
                     "faultTime": new Date(2024, 2, 1, 8, 15, 0) }
        }

        function init() {
            shopPartsListModel.clear()
            shopPartsListModel.append({ "uid": "{p1}", "name": "Цех", "sort": "1" })
            shopPartsListModel.append({ "uid": "{p2}", "name": "Склад", "sort": "2" })
            zonesListModel.clear()
            zonesListModel.append({ "uid": "{z1}", "name": "Линия", "sort": "1", "partUid": "{p1}" })
            zonesListModel.append({ "uid": "{z2}", "name": "Пустая", "sort": "2", "partUid": "{p2}" })
            zonesListModel.append({ "uid": "{z3}", "name": "Потерянная", "sort": "3",
                                    "partUid": "{gone}" })
            devicesListModel.clear()
            devicesListModel.append(device("d1", "{z1}", 1, "1"))
            devicesListModel.append(device("d2", "{z2}", 0, "2"))
            devicesListModel.append(device("d3", "{z3}", 7, "3"))
            devicesListModel.append(device("d4", "{00000000-0000-0000-0000-000000000000}", 3, "4"))
            view = createTemporaryObject(viewComponent, root)
            verify(view)
        }

        function shown(name) {
            const items = []
            const walk = function(item) {
                if (item.objectName === name && item.visible)
                    items.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(view)
            return items
        }
        function texts(items) {
            return items.map(item => item.text)
        }
        // Columns place their children at the next polish: wait until what is shown settles.
        function expectShown(name, expected) {
            tryVerify(() => JSON.stringify(texts(shown(name))) === JSON.stringify(expected),
                      TestSupport.waitMs, name + ": " + JSON.stringify(texts(shown(name))))
        }
        function setFault(row, code) {
            devicesListModel.setProperty(row, "faultCode", code)
        }

        function test_groups() {
            expectShown("partHeader", ["Цех"])
            expectShown("zoneHeader", ["Линия"])
            expectShown("noZoneHeader", ["Без зоны"])
            const rows = shown("faultyDevice")
            compare(texts(rows), ["Светильник d1", "Светильник d3", "Светильник d4"])
            compare(rows[0].subText, "Ошибка связи с 2024-03-01 08:15:00")
            // 3 days 0 hours 5 minutes: no hour section, no seconds.
            compare(rows[0].valueText, "<font color='#f44336'>3 д. 5 м.</font>")
            verify(!findChild(view, "faultsPlaceholder").visible)
            // The last group lies below the placed ones.
            const noZone = shown("noZoneHeader")[0]
            verify(noZone.mapToItem(view, 0, 0).y > rows[0].mapToItem(view, 0, 0).y)
        }

        function test_durationFollowsTheServerTime() {
            const row = shown("faultyDevice")[0]
            serverTimeController.time = new Date(2024, 2, 1, 8, 15, 59)
            compare(row.valueText, "<font color='#f44336'></font>")
            serverTimeController.time = new Date(2024, 2, 3, 13, 28, 0)
            compare(row.valueText, "<font color='#f44336'>2 д. 5 ч. 13 м.</font>")
            serverTimeController.time = new Date(2024, 2, 4, 8, 20, 30)
        }

        // Headers go with their last fault; a fault outside every placed zone keeps the
        // placeholder away.
        function test_faultsEnding() {
            setFault(0, 0)
            expectShown("partHeader", [])
            expectShown("zoneHeader", [])
            expectShown("faultyDevice", ["Светильник d3", "Светильник d4"])
            setFault(2, 0)
            expectShown("faultyDevice", ["Светильник d4"])
            tryVerify(() => !findChild(view, "faultsPlaceholder").visible, TestSupport.waitMs)
            setFault(3, 0)
            expectShown("noZoneHeader", [])
            compare(shown("faultyDevice").length, 0)
            tryCompare(findChild(view, "faultsFlickable"), "contentHeight", 0, TestSupport.waitMs)
            verify(findChild(view, "faultsPlaceholder").visible)
            compare(findChild(view, "faultsPlaceholder").text,
                    "В системе нет активных оповещений от устройств")

            // A new fault in the other part brings its part and zone back.
            setFault(1, 5)
            expectShown("partHeader", ["Склад"])
            expectShown("zoneHeader", ["Пустая"])
            verify(!findChild(view, "faultsPlaceholder").visible)
        }

        // A zone that gains its plan part moves its devices out of the last group.
        function test_zonePlacedLater() {
            zonesListModel.setProperty(2, "partUid", "{p2}")
            expectShown("partHeader", ["Цех", "Склад"])
            expectShown("zoneHeader", ["Линия", "Потерянная"])
            expectShown("faultyDevice", ["Светильник d1", "Светильник d3", "Светильник d4"])
            expectShown("noZoneHeader", ["Без зоны"])
        }
    }
}
