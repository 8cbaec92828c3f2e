import QtQuick
import QtTest
import colors 1.0
import statistics
import OverviewTestSupport 1.0
import TarvikTest 1.0

// The overview columns' value forms (sizes cut to two decimals, meter values rounded to three
// with their unit, "--" from five missed polls) and the light level count (levels cut to the
// integer, one count per burst of state changes).
Item {
    id: root

    width: 1200
    height: 900

    // The shell's devices list as far as the columns read it, with its states signal.
    // Dynamic roles: a state is a map, as the shell's model gives it.
    ListModel {
        id: devices

        signal deviceStatesUpdated()

        dynamicRoles: true
    }

    ListModel {
        id: zones

        dynamicRoles: true
    }

    Component {
        id: infoComponent

        InfoColumn { width: 500 }
    }

    Component {
        id: metersComponent

        MetersColumn { width: 600 }
    }

    Component {
        id: sensorsComponent

        SensorsColumn { width: 500 }
    }

    Component {
        id: schedulesComponent

        SchedulesColumn { width: 500 }
    }

    Component {
        id: lightsComponent

        LightsDistributionColumn { width: 800 }
    }

    function publishModels() {
        // The placeholders' icons are resources of the program, not of this suite: their
        // tinted pictures cannot be made here.
        TestSupport.expectWarnings("Failed to get image from provider: image://tinted/");
        return OverviewTestSupport.publish(root, "devicesListModel", devices)
                && OverviewTestSupport.publish(root, "zonesListModel", zones);
    }

    TestCase {
        name: "ValueForms"
        when: windowShown

        function init() {
            devices.clear();
            verify(root.publishModels());
        }

        function test_size_data() {
            return [
                { tag: "cut, not rounded", megabytes: 1234.5678, text: "1234.56 МБ" },
                { tag: "below one", megabytes: 0.999, text: "0.99 МБ" },
                { tag: "third decimal dropped", megabytes: 12.349, text: "12.34 МБ" },
                { tag: "whole", megabytes: 3, text: "3 МБ" },
                { tag: "binary noise", megabytes: 0.29, text: "0.29 МБ" },
                { tag: "none yet", megabytes: 0, text: "0 МБ" }
            ];
        }

        function test_size(data) {
            const column = createTemporaryObject(infoComponent, root);
            verify(column);
            compare(column.sizeText(data.megabytes), data.text);
        }

        function test_dates() {
            const column = createTemporaryObject(infoComponent, root);
            compare(column.dateText(new Date(2026, 11, 17, 23, 59)), "2026-12-17");
            compare(column.dateText(new Date(NaN)), "");
            compare(column.dateText(undefined), "");
        }

        function test_meterValue_data() {
            return [
                { tag: "three decimals", value: 230.4567, unit: "В", errors: 0, text: "230.457 В" },
                { tag: "whole", value: 5, unit: "Вт", errors: 0, text: "5 Вт" },
                { tag: "half up", value: 0.0005, unit: "А", errors: 0, text: "0.001 А" },
                { tag: "power factor", value: 0.98765, unit: "", errors: 0, text: "0.988" },
                { tag: "four missed polls", value: 230.4567, unit: "В", errors: 4, text: "230.457 В" },
                { tag: "five missed polls", value: 230.4567, unit: "В", errors: 5, text: "--" },
                { tag: "more missed polls", value: 1, unit: "", errors: 9, text: "--" },
                { tag: "no reading", value: undefined, unit: "В", errors: 0, text: "--" }
            ];
        }

        function test_meterValue(data) {
            const column = createTemporaryObject(metersComponent, root);
            verify(column);
            compare(column.valueText(data.value, data.unit, data.errors), data.text);
        }

        // Every value cell of a meter past five missed polls reads "--"; below, the values.
        function test_meterBlock() {
            devices.append({ commonType: "polling_rs_electric_meter", sort: "1",
                             prettyString: "Счётчик", state: {
                                 errors: 5, energy: 12.3456, powers: [1, 2, 3],
                                 voltages: [230.4567, 231, 229], amperages: [1, 1, 1],
                                 cosines: [0.9, 0.91, 0.92] } });
            const column = createTemporaryObject(metersComponent, root);
            tryCompare(column.metersRepeater, "count", 1, TestSupport.waitMs);
            const cells = findCells(column, "meterValue");
            compare(cells.length, 13);
            for (const cell of cells)
                compare(cell.text, "--");
            devices.setProperty(0, "state", { errors: 0, energy: 12.3456, powers: [1, 2, 3],
                                              voltages: [230.4567, 231, 229], amperages: [1, 1, 1],
                                              cosines: [0.9, 0.91, 0.92] });
            tryVerify(() => findCells(column, "meterValue").some(c => c.text === "230.457 В"), TestSupport.waitMs);
            const texts = findCells(column, "meterValue").map(c => c.text);
            verify(texts.includes("12.346 кВт-ч"));
            verify(texts.includes("0.92"));
            verify(!texts.includes("--"));
        }

        // A reading while the sensor is well, "--" while it has any fault.
        function test_sensorReading() {
            devices.append({ commonType: "polling_light_sensor", sort: "1", faultCode: 0,
                             prettyString: "Датчик", state: { brightness: 510 } });
            devices.append({ commonType: "polling_light_sensor", sort: "2", faultCode: 3,
                             prettyString: "Датчик с отказом", state: { brightness: 480 } });
            const column = createTemporaryObject(sensorsComponent, root);
            tryCompare(column.sensorRepeater, "count", 2, TestSupport.waitMs);
            compare(findCells(column, "sensorValue").map(c => c.text), ["510 лк", "--"]);
            // The fault clears: the reading is back with the next update.
            devices.setProperty(1, "faultCode", 0);
            tryVerify(() => findCells(column, "sensorValue")[1].text === "480 лк", TestSupport.waitMs);
        }

        function test_zoneSchedules_data() {
            const red = "#f44336";
            return [
                { tag: "automatic with schedules", manual: false, schedules: ["Будни", "Выходные"],
                  first: "Будни, Выходные", firstRed: false, second: null },
                { tag: "automatic without schedule", manual: false, schedules: [],
                  first: "Нет расписания", firstRed: true, second: null },
                { tag: "manual with schedule", manual: true, schedules: ["Будни"],
                  first: "Ручной режим", firstRed: true, second: "Будни", secondRed: false },
                { tag: "manual without schedule", manual: true, schedules: [],
                  first: "Ручной режим", firstRed: true, second: "Нет расписания", secondRed: true }
            ];
        }

        function test_zoneSchedules(data) {
            // Titled with its part, as the zones model titles a zone sharing its name.
            const zoneRows = OverviewTestSupport.rowsModel(root, [{ name: "Цех", title: "Цех (Корпус 2)",
                    sort: "1", manual: data.manual, scheduleName: data.schedules }]);
            verify(OverviewTestSupport.publish(root, "zonesListModel", zoneRows));
            const column = createTemporaryObject(schedulesComponent, root);
            tryCompare(column.zonesRepeater, "count", 1, TestSupport.waitMs);
            compare(findCells(column, "zoneTitle")[0].text, "Цех (Корпус 2)");
            const red = Qt.color("#f44336");
            const first = findCells(column, "firstLine")[0];
            compare(first.text, data.first);
            compare(Qt.colorEqual(first.color, red), data.firstRed);
            const second = findCells(column, "secondLine");
            compare(second.length, data.second === null ? 0 : 1);
            if (data.second !== null) {
                compare(second[0].text, data.second);
                compare(Qt.colorEqual(second[0].color, red), data.secondRed);
            }
        }

        function findCells(item, name) {
            let found = item.objectName === name && item.visible ? [item] : [];
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(findCells(item.children[i], name));
            return found;
        }
    }

    TestCase {
        name: "LevelCount"
        when: windowShown

        SignalSpy {
            id: countSpy

            signalName: "triggered"
        }

        function init() {
            devices.clear();
            verify(root.publishModels());
        }

        function entries(column) {
            const result = [];
            for (let i = 0; i < column.pieModel.count; ++i) {
                const entry = column.pieModel.get(i);
                result.push([entry.percent, entry.count]);
            }
            return result;
        }

        function legend(column) {
            const result = [];
            const rows = column.legendColumn.children;
            for (let i = 0; i < rows.length; ++i) {
                if (rows[i].objectName === "legendRow")
                    result.push(rows[i].children[1].text);
            }
            return result;
        }

        function test_levels() {
            devices.append({ commonType: "polling_lamp", state: { power: 37.9 } });
            devices.append({ commonType: "polling_lamp", state: { power: 37.2 } });
            devices.append({ commonType: "lamp_group", state: { power: 100 } });
            devices.append({ commonType: "polling_contactor", state: { power: 0 } });
            devices.append({ commonType: "polling_lamp", state: { level: 3 } });
            devices.append({ commonType: "polling_rs_electric_meter", state: { power: 55 } });
            const column = createTemporaryObject(lightsComponent, root);
            column.refresh();
            compare(entries(column), [[0, 1], [37, 2], [100, 1]]);
            compare(column.pieModel.get(2).color, String(Colors.brightnessToColor(100)));
            compare(column.pieModel.get(0).color, String(Colors.brightnessToColor(0)));
            tryVerify(() => legend(column).length === 3, TestSupport.waitMs);
            compare(legend(column), ["100%: 1", "37%: 2", "0%: 1"]);
            // A later count with fewer levels drops the surplus entries.
            devices.setProperty(1, "state", { power: 100 });
            devices.setProperty(3, "state", { power: 100 });
            column.refresh();
            compare(entries(column), [[37, 1], [100, 3]]);
        }

        function test_burstCountsOnce() {
            devices.append({ commonType: "polling_lamp", state: { power: 50 } });
            const column = createTemporaryObject(lightsComponent, root);
            column.refresh();
            compare(entries(column), [[50, 1]]);
            // A count the new rows asked for runs out first.
            column.updateDelayTimer.interval = 200;
            tryVerify(() => !column.updateDelayTimer.running, TestSupport.waitMs);
            countSpy.target = column.updateDelayTimer;
            countSpy.clear();
            for (let i = 0; i < 10; ++i) {
                devices.setProperty(0, "state", { power: 51 + i });
                devices.deviceStatesUpdated();
            }
            // Not at once: one second (here shortened) after the first change.
            compare(entries(column), [[50, 1]]);
            countSpy.wait(2000);
            compare(entries(column), [[60, 1]]);
            wait(400);
            compare(countSpy.count, 1);
        }

        function test_noLamps() {
            devices.append({ commonType: "polling_rs_electric_meter", state: {} });
            const column = createTemporaryObject(lightsComponent, root);
            // Before the first count: the one grey entry.
            compare(entries(column), [[0, 1]]);
            compare(column.pieModel.get(0).color, "#090909");
            column.refresh();
            compare(column.pieModel.count, 0);
            const placeholder = findPlaceholder(column);
            verify(placeholder && placeholder.visible);
            compare(placeholder.text, "В системе нет светильников");
        }

        function findPlaceholder(item) {
            if (item.objectName === "lightsPlaceholder")
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = findPlaceholder(item.children[i]);
                if (found)
                    return found;
            }
            return null;
        }
    }
}
