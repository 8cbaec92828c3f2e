import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import TarvikTest 1.0
import colors 1.0
import tiles 1.0

// The device cards on plain rows: the card each kind loads, the frame's title and signals,
// the signal scales, the fault line against the server's clock and each card's own rules.
TestCase {
    id: testCase
    name: "DeviceCards"
    when: windowShown
    visible: true
    width: 1180
    height: 860

    readonly property date now: new Date(2026, 0, 15, 12, 0, 0)

    // The shell's server clock, which the cards read by name.
    QtObject {
        id: serverTimeController
        property date time: testCase.now
    }

    Component {
        id: deviceTileComponent
        DeviceTile {}
    }

    Component {
        id: gridComponent
        Grid {
            property alias rows: repeater.model
            columns: 4
            spacing: 8
            Repeater {
                id: repeater
                DeviceTile {
                    required property var modelData
                    model: modelData
                    index: 0
                }
            }
        }
    }

    // A device row as the devices model gives it; `extra` replaces any role.
    function row(kind, state, data, extra) {
        const result = {
            typeInfo: { commonType: kind, name: "Устройство " + kind,
                        addressDefinition: { type: "integer" }, state: [], parameters: [] },
            address: 12, prettyString: "Прибор", state: state || {}, data: data || {},
            faultCode: 0, faultCodeString: "", faultTime: new Date(NaN), hasRadio: true,
            isRadioValid: true, radioString: "", deviceType: 0
        }
        for (const key in extra || {})
            result[key] = extra[key]
        return result
    }

    // A fault begun `seconds` before the server's time.
    function fault(seconds) {
        return { faultCode: 1, faultCodeString: "Ошибка связи",
                 faultTime: new Date(testCase.now.getTime() - seconds * 1000) }
    }

    function makeTile(rowObject) {
        const tile = createTemporaryObject(deviceTileComponent, testCase,
                                           { model: rowObject, index: 0 })
        verify(tile)
        tryVerify(() => tile.card !== null, TestSupport.waitMs)
        return tile
    }

    function makeCard(rowObject) {
        return makeTile(rowObject).card
    }

    function part(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function red(shade) {
        return Material.color(Material.Red, shade)
    }

    function init() {
        serverTimeController.time = testCase.now
    }

    // Every text of the item and its descendants.
    function texts(item, result) {
        result = result || []
        if (item.text !== undefined && typeof item.text === "string")
            result.push(item.text)
        for (let i = 0; i < item.children.length; ++i)
            texts(item.children[i], result)
        return result
    }

    function test_loaderTable_data() {
        return [
            { tag: "lamp", kind: "lamp", name: "lampTile" },
            { tag: "polling_lamp", kind: "polling_lamp", name: "lampTile" },
            { tag: "lamp_group", kind: "lamp_group", name: "lampTile", file: "LampGroupTile" },
            { tag: "beacon", kind: "beacon", name: "beaconTile" },
            { tag: "camera_alarm", kind: "camera_alarm", name: "cameraAlarmTile" },
            { tag: "polling_temp_sensor", kind: "polling_temp_sensor", name: "temperatureSensorTile" },
            { tag: "polling_light_sensor", kind: "polling_light_sensor", name: "lightSensorTile" },
            { tag: "sensor_contact", kind: "sensor_contact", name: "dorvin6Tile" },
            { tag: "polling_rs_electric_meter", kind: "polling_rs_electric_meter",
              name: "electricMeterTile" },
            { tag: "modbus_generic_register", kind: "modbus_generic_register",
              name: "modbusRegisterTile" },
            { tag: "polling_contactor", kind: "polling_contactor", name: "contactorSwitchTile" },
            { tag: "polling_temp_pressure_humidity_sensor",
              kind: "polling_temp_pressure_humidity_sensor", name: "temperatureSensorBSE280Tile" },
            { tag: "unknown", kind: "unknown", name: "universalTile" },
            { tag: "empty", kind: "", name: "universalTile" },
            { tag: "inherited key", kind: "constructor", name: "universalTile" },
            { tag: "no kind", kind: undefined, name: "universalTile" },
        ]
    }

    function test_loaderTable(data) {
        const card = makeCard(row(data.kind))
        compare(card.objectName, data.name)
        compare(card.width, 272)
        compare(card.height, 192)
        // The group card shares the lamp's object name; its title tells it apart.
        if (data.file === "LampGroupTile")
            verify(part(card, "titleLabel").text.startsWith("Группа"))
    }

    function test_newTypeReloadsAndForwards() {
        const tile = makeTile(row("polling_lamp", { power: 10 }))
        const clicked = createTemporaryObject(spyComponent, testCase,
                                              { target: tile, signalName: "clicked" })
        const held = createTemporaryObject(spyComponent, testCase,
                                           { target: tile, signalName: "pressAndHold" })
        const removed = createTemporaryObject(spyComponent, testCase,
                                              { target: tile, signalName: "removeClicked" })
        const first = tile.card
        tile.model = row("beacon", { active: true })
        tryVerify(() => tile.card !== first && tile.card !== null, TestSupport.waitMs)
        compare(tile.card.objectName, "beaconTile")
        mouseClick(tile, 60, 150)
        compare(clicked.count, 1)
        mousePress(tile, 60, 150)
        tryCompare(held, "count", 1, TestSupport.waitMs)
        mouseRelease(tile, 60, 150)
        const button = part(tile.card, "removeButton")
        mouseClick(button)
        compare(removed.count, 1)
        // A press on the remove button is no click of the card.
        compare(clicked.count, 1)

        // Appearance settings reach the loaded card as bindings.
        tile.elevation = 4
        compare(tile.card.elevation, 4)
        tile.removeButtonVisible = false
        compare(button.visible, false)
        const header = part(tile.card, "cardHeader")
        compare(header.width, 272 - 16 - 16 - button.width)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function test_title_data() {
        return [
            { tag: "address and gateway", extra: { radioString: "Демо-шлюз" },
              title: "12, Демо-шлюз", subtitleRed: false },
            { tag: "gateway missing", extra: { radioString: "Демо-шлюз", isRadioValid: false },
              title: "12, Нет передатчика", subtitleRed: true },
            { tag: "invalid without radio", extra: { radioString: "Шина", isRadioValid: false,
                                                     hasRadio: false },
              title: "12, Шина", subtitleRed: true },
            { tag: "no address", extra: { address: undefined, radioString: "" },
              title: "Прибор", subtitleRed: false },
            { tag: "address 0", extra: { address: 0 }, title: "0", subtitleRed: false },
            { tag: "nothing", extra: { address: undefined, prettyString: "" }, title: "",
              subtitleRed: false },
        ]
    }

    function test_title(data) {
        const card = makeCard(row("polling_lamp", { power: 0 }, {}, data.extra))
        compare(part(card, "titleLabel").text, data.title)
        const subtitle = part(card, "subtitleLabel")
        compare(subtitle.text, "Устройство polling_lamp")
        compare(Qt.colorEqual(subtitle.color, red(Material.Shade500)), data.subtitleRed)
    }

    // Where a label starts in the card's header.
    function headerX(card, name) {
        return part(card, name).mapToItem(part(card, "cardHeader"), 0, 0).x
    }

    function test_titleBesideTheCircle() {
        const lamp = makeCard(row("polling_lamp", { power: 0 }))
        compare(headerX(lamp, "titleLabel"), 56)
        compare(headerX(lamp, "subtitleLabel"), 56)
        // The universal card has no circle: its title starts at the header's edge.
        const universal = makeCard(row("unknown"))
        compare(part(universal, "headerCircle").visible, false)
        compare(headerX(universal, "titleLabel"), 0)
        compare(headerX(universal, "subtitleLabel"), 0)
    }

    function test_signalBars_data() {
        const rows = []
        const standard = [[-100, 0], [-90, 0], [-84, 0], [-83, 1], [-70, 1], [-69, 2], [-56, 2],
                          [-55, 3], [-42, 3], [-41, 4], [-35, 4], [-20, 4]]
        const lora = [[-130, 0], [-120, 0], [-109, 0], [-108, 1], [-87, 1], [-86, 2], [-64, 2],
                      [-63, 3], [-42, 3], [-41, 4], [-30, 4], [-10, 4]]
        for (const [dbm, bars] of standard)
            rows.push({ tag: "standard " + dbm, dbm: dbm, bars: bars, deviceType: 1, min: -90, max: -35 })
        for (const [dbm, bars] of lora)
            rows.push({ tag: "LoRa " + dbm, dbm: dbm, bars: bars, deviceType: 3, min: -120, max: -30 })
        rows.push({ tag: "no gateway", dbm: -100, bars: 0, deviceType: 0, min: -90, max: -35 })
        rows.push({ tag: "RS485 -62.5", dbm: -62.5, bars: 2, deviceType: 4, min: -90, max: -35 })
        rows.push({ tag: "LoRa -75", dbm: -75, bars: 2, deviceType: 3, min: -120, max: -30 })
        return rows
    }

    function test_signalBars(data) {
        const card = makeCard(row("polling_temp_sensor", { rssidBm: data.dbm, errors: 0 }, {},
                                  { deviceType: data.deviceType }))
        const indicator = part(card, "signalIndicator")
        compare(indicator.visible, true)
        compare([indicator.min, indicator.max], [data.min, data.max])
        compare(indicator.iconIndex, data.bars)
        compare(part(indicator, "signalIcon").name, "device/signal_wifi_" + data.bars + "_bar")
        compare(part(indicator, "signalLabel").text, String(data.dbm) + " dBm")
    }

    function test_signalIconsExist() {
        for (let bars = 0; bars <= 4; ++bars)
            verify(TestSupport.hasMaterialIcon("device/signal_wifi_" + bars + "_bar"), String(bars))
    }

    function test_hiddenSignal_data() {
        return [
            { tag: "strength 0", state: { rssidBm: 0, errors: 0 } },
            { tag: "no strength", state: { errors: 0 } },
            { tag: "ten errors", state: { rssidBm: -50, errors: 10 } },
        ]
    }

    function test_hiddenSignal(data) {
        const card = makeCard(row("polling_temp_sensor", data.state, {}, { deviceType: 3 }))
        const indicator = part(card, "signalIndicator")
        compare(indicator.visible, false)
        compare([indicator.min, indicator.max, indicator.iconIndex], [0, 0, 0])
    }

    // Rule A (the reading cards) fades by a tenth per missed answer; the lamp by a third; the
    // meter fades as rule A but hides on a fault; the channel cards stay opaque.
    function test_signalOpacity_data() {
        return [
            { tag: "temperature 0", kind: "polling_temp_sensor", errors: 0, shown: true, opacity: 1 },
            { tag: "temperature 5", kind: "polling_temp_sensor", errors: 5, shown: true, opacity: 0.5 },
            { tag: "temperature 9", kind: "polling_temp_sensor", errors: 9, shown: true, opacity: 0.1 },
            { tag: "temperature 10", kind: "polling_temp_sensor", errors: 10, shown: false },
            { tag: "light 9", kind: "polling_light_sensor", errors: 9, shown: true, opacity: 0.1 },
            { tag: "light 10", kind: "polling_light_sensor", errors: 10, shown: false },
            { tag: "register 9", kind: "modbus_generic_register", errors: 9, shown: true, opacity: 0.1 },
            { tag: "register 10", kind: "modbus_generic_register", errors: 10, shown: false },
            { tag: "climate 9", kind: "polling_temp_pressure_humidity_sensor", errors: 9, shown: true,
              opacity: 0.1 },
            { tag: "climate 10", kind: "polling_temp_pressure_humidity_sensor", errors: 10,
              shown: false },
            { tag: "temperature with fault", kind: "polling_temp_sensor", errors: 2, fault: true,
              shown: true, opacity: 0.8 },
            { tag: "meter 5", kind: "polling_rs_electric_meter", errors: 5, shown: true, opacity: 0.5 },
            { tag: "meter 12", kind: "polling_rs_electric_meter", errors: 12, shown: true, opacity: 0 },
            { tag: "meter with fault", kind: "polling_rs_electric_meter", errors: 0, fault: true,
              shown: false },
            { tag: "lamp 0", kind: "polling_lamp", errors: 0, shown: true, opacity: 1 },
            { tag: "lamp 1", kind: "polling_lamp", errors: 1, shown: true, opacity: 2 / 3 },
            { tag: "lamp 2", kind: "polling_lamp", errors: 2, shown: true, opacity: 1 / 3 },
            { tag: "lamp 3", kind: "polling_lamp", errors: 3, shown: true, opacity: 0 },
            { tag: "lamp with fault", kind: "polling_lamp", errors: 0, fault: true, shown: false },
            { tag: "relays 7", kind: "polling_contactor", errors: 7, shown: true, opacity: 1 },
            { tag: "relays with fault", kind: "polling_contactor", errors: 0, fault: true,
              shown: false },
            { tag: "contacts", kind: "sensor_contact", errors: 7, shown: true, opacity: 1 },
            { tag: "contacts with fault", kind: "sensor_contact", errors: 0, fault: true,
              shown: false },
        ]
    }

    function test_signalOpacity(data) {
        const card = makeCard(row(data.kind, { rssidBm: -60, errors: data.errors, power: 100 }, {},
                                  data.fault ? fault(5) : {}))
        const indicator = part(card, "signalIndicator")
        compare(indicator.visible, data.shown)
        if (data.shown)
            fuzzyCompare(indicator.opacity, data.opacity, 1e-6)
    }

    function test_beaconSignal_data() {
        return [
            { tag: "heard", silent: 0, shown: true, opacity: 1 },
            { tag: "15 s silent", silent: 15, shown: true, opacity: 0.5 },
            { tag: "29 s silent", silent: 29, shown: true, opacity: 1 / 30 },
            { tag: "30 s silent", silent: 30, shown: false },
        ]
    }

    function test_beaconSignal(data) {
        const card = makeCard(row("beacon", { active: data.silent === 0, activeTime: 0,
                                              inactiveTime: data.silent, rssidBm: -60 }))
        const indicator = part(card, "signalIndicator")
        compare(indicator.visible, data.shown)
        if (data.shown)
            fuzzyCompare(indicator.opacity, data.opacity, 1e-6)
    }

    function test_faultLine_data() {
        return [
            { tag: "90 s", seconds: 90, age: "1м 30с" },
            { tag: "26 h 5 min", seconds: 26 * 3600 + 300, age: "1д 2ч" },
            { tag: "1 d 5 min", seconds: 86400 + 300, age: "1д 5м" },
            { tag: "under a second", seconds: 0.5, age: "" },
            { tag: "after the server time", seconds: -30, age: "" },
        ]
    }

    function test_faultLine(data) {
        const kinds = [["polling_lamp", Material.Shade500], ["polling_temp_sensor", Material.Shade600],
                       ["camera_alarm", Material.Shade600], ["polling_contactor", Material.Shade600],
                       ["sensor_contact", Material.Shade600], ["polling_rs_electric_meter", Material.Shade600],
                       ["modbus_generic_register", Material.Shade600],
                       ["polling_temp_pressure_humidity_sensor", Material.Shade600],
                       ["polling_light_sensor", Material.Shade600]]
        for (const [kind, circleShade] of kinds) {
            const card = makeCard(row(kind, { power: 10, rssidBm: -60, errors: 0 }, {},
                                      fault(data.seconds)))
            verify(card.hasError, kind)
            const line = part(card, "errorIndicator")
            compare(line.visible, true, kind)
            compare(line.text, "Ошибка связи\n" + data.age, kind)
            verify(Qt.colorEqual(line.color, red(Material.Shade500)), kind)
            verify(Qt.colorEqual(card.iconBackground.color, red(circleShade)), kind)
        }
    }

    function test_faultAgeFollowsTheServerClock() {
        const card = makeCard(row("polling_lamp", { power: 10 }, {}, fault(90)))
        const line = part(card, "errorIndicator")
        compare(line.text, "Ошибка связи\n1м 30с")
        serverTimeController.time = new Date(testCase.now.getTime() + 1000)
        compare(line.text, "Ошибка связи\n1м 31с")
        // A jump of the server's clock moves the age with it.
        serverTimeController.time = new Date(testCase.now.getTime() + 3 * 3600 * 1000)
        compare(line.text, "Ошибка связи\n3ч 1м")
        // The fault clears: no line, and the circle is white again.
        card.model = row("polling_lamp", { power: 10 })
        compare(card.hasError, false)
        compare(line.visible, false)
        verify(Qt.colorEqual(card.iconBackground.color, "white"))
    }

    function test_noFaultText_data() {
        return [
            { tag: "reading card keeps its empty line", kind: "polling_temp_sensor", visible: true },
            { tag: "climate card hides it", kind: "polling_temp_pressure_humidity_sensor",
              visible: false },
            { tag: "lamp hides it", kind: "polling_lamp", visible: false },
            { tag: "relays hide it", kind: "polling_contactor", visible: false },
        ]
    }

    function test_noFaultText(data) {
        const card = makeCard(row(data.kind, { power: 10 }))
        const line = part(card, "errorIndicator")
        compare(line.text, "")
        compare(line.visible, data.visible)
        verify(Qt.colorEqual(card.iconBackground.color, "white"))
    }

    function test_lamp_data() {
        return [
            { tag: "49.5", power: 49.5, text: "50%", group: "49.5%", colour: 49 },
            { tag: "0", power: 0, text: "0%", group: "0%", colour: 0 },
            { tag: "0.4", power: 0.4, text: "0%", group: "0.4%", colour: 0 },
            { tag: "99.6", power: 99.6, text: "100%", group: "99.6%", colour: 99 },
            { tag: "100", power: 100, text: "100%", group: "100%", colour: 100 },
        ]
    }

    function test_lamp(data) {
        const lamp = makeCard(row("polling_lamp", { power: data.power, errors: 0 }))
        compare(part(lamp, "percentLabel").text, data.text)
        verify(Qt.colorEqual(part(lamp, "indicatorRect").color,
                             Colors.brightnessToColor(data.colour)))
        const group = makeCard(row("lamp_group", { power: data.power },
                                   { groupNumber: 3, addresses: [3, 5, 9] }))
        compare(part(group, "percentLabel").text, data.group)
        verify(Qt.colorEqual(part(group, "indicatorRect").color,
                             Colors.brightnessToColor(data.colour)))
        compare(part(group, "titleLabel").text, "Группа 3")
        compare(part(group, "addressesLabel").text, "Адреса: 3, 5, 9")
    }

    function test_lampSwatchFollowsTheTheme() {
        const lamp = makeCard(row("polling_lamp", { power: 0 }))
        const swatch = part(lamp, "indicatorRect")
        const light = swatch.color.toString()
        Colors.theme = Colors.ThemeDark
        verify(!Qt.colorEqual(swatch.color, light))
        verify(Qt.colorEqual(swatch.color, Colors.brightnessToColor(0)))
        Colors.theme = Colors.ThemeLight
        verify(Qt.colorEqual(swatch.color, light))
    }

    function test_beaconActivity_data() {
        return [
            { tag: "just active", active: true, time: 0, text: "Активен: >0 с" },
            { tag: "12.5 s", active: true, time: 12.5, text: "Активен: >12 с" },
            { tag: "60 s", active: true, time: 60, text: "Активен: >60 с" },
            { tag: "61 s", active: true, time: 61, text: "Активен: >1 мин" },
            { tag: "3600 s", active: false, time: 3600, text: "Неактивен: >60 мин" },
            { tag: "3601 s", active: false, time: 3601, text: "Неактивен: >1 ч" },
            { tag: "7199 s", active: false, time: 7199, text: "Неактивен: >1 ч" },
            { tag: "86400 s", active: false, time: 86400, text: "Неактивен: >24 ч" },
            { tag: "86401 s", active: false, time: 86401, text: "Неактивен: >1 д" },
        ]
    }

    function test_beaconActivity(data) {
        const state = data.active ? { active: true, activeTime: data.time, inactiveTime: 0 }
                                  : { active: false, activeTime: 0, inactiveTime: data.time }
        const card = makeCard(row("beacon", state, { name: "", inactivityInterval: 10000 }))
        compare(part(card, "activityLabel").text, data.text)
        verify(Qt.colorEqual(part(card, "indicatorRect").color,
                             data.active ? Colors.green : Colors.grey))
    }

    function test_beaconRightHalf() {
        const card = makeCard(row("beacon", { active: false }, { name: "", inactivityInterval: 10 }))
        compare(part(card, "nameCaption").visible, false)
        compare(part(card, "nameLabel").visible, false)
        compare(part(card, "intervalLabel").text, "0.01 c")
        card.model = row("beacon", { active: false }, { name: "Ворота", inactivityInterval: 1500 })
        compare(part(card, "nameLabel").text, "Ворота")
        compare(part(card, "nameLabel").visible, true)
        compare(part(card, "intervalLabel").text, "1.5 c")
    }

    function test_camera_data() {
        return [
            { tag: "alarmed and armed", state: { alarmed: true, armed: true,
              alarmStartTime: "2026-01-15 11:58:00", alarmEndTime: "" },
              colour: "red", caption: true, timeCaption: "Тревога с", time: "2026-01-15 11:58:00" },
            { tag: "idle, no alarm yet", state: { alarmed: false, armed: false, alarmStartTime: "",
              alarmEndTime: "" }, colour: "grey", caption: false, timeCaption: "" },
            { tag: "armed after an alarm", state: { alarmed: false, armed: true,
              alarmStartTime: "2026-01-15 11:58:00", alarmEndTime: "2026-01-15 11:59:30" },
              colour: "green", caption: false, timeCaption: "Отбой тревоги с",
              time: "2026-01-15 11:59:30" },
            { tag: "new alarm over an old end", state: { alarmed: true, armed: false,
              alarmStartTime: "2026-01-15 12:00:00", alarmEndTime: "2026-01-15 11:59:30" },
              colour: "red", caption: true, timeCaption: "Тревога с", time: "2026-01-15 12:00:00" },
        ]
    }

    function test_camera(data) {
        const card = makeCard(row("camera_alarm", data.state, { name: "" },
                                  { address: "cam-7" }))
        verify(Qt.colorEqual(part(card, "indicatorRect").color, Colors[data.colour]))
        compare(part(card, "alarmLabel").visible, data.caption)
        compare(part(card, "nameCaption").text, "Идентификатор")
        compare(part(card, "nameLabel").text, "cam-7")
        const caption = part(card, "alarmTimeLabel")
        compare(caption.visible, data.timeCaption !== "")
        if (data.timeCaption !== "") {
            compare(caption.text, data.timeCaption)
            compare(part(card, "alarmTime").text, data.time)
        }
    }

    function test_lightSensor_data() {
        const a100 = Material.color(Material.Grey, Material.ShadeA100)
        const s100 = Material.color(Material.Grey, Material.Shade100)
        return [
            { tag: "dark", lux: 0, colour: a100 },
            { tag: "below 0", lux: -5, colour: a100 },
            { tag: "50 lx", lux: 50, colour: Colors.blend(a100, s100, 0.25) },
            { tag: "100 lx", lux: 100, colour: Colors.blend(a100, s100, 0.5) },
            { tag: "200 lx", lux: 200, colour: s100 },
            { tag: "5000 lx", lux: 5000, colour: s100 },
        ]
    }

    function test_lightSensor(data) {
        const card = makeCard(row("polling_light_sensor", { brightness: data.lux },
                                  { multiplier: 0.001, pollingInterval: 200 }))
        verify(Qt.colorEqual(card.iconBackground.color, data.colour))
        compare(part(card, "valueLabel").text, data.lux + " лк")
        compare(part(card, "multiplierLabel").text, "0.001")
        compare(part(card, "intervalLabel").text, "0.2 c")
    }

    function test_lightSensorWithoutMultiplier() {
        const card = makeCard(row("polling_light_sensor", { brightness: 10 },
                                  { pollingInterval: 3600000 }))
        compare(part(card, "multiplierCaption").visible, false)
        compare(part(card, "multiplierLabel").visible, false)
        compare(part(card, "intervalLabel").text, "3600 c")
    }

    function test_temperatureReadingTakesTheSignalRoom() {
        const card = makeCard(row("polling_temp_sensor", { temperature: 21.57, rssidBm: -70,
                                                           errors: 5 }, { pollingInterval: 2500 }))
        const label = part(card, "valueLabel")
        compare(label.text, "21.57 °C")
        compare(part(card, "intervalLabel").text, "2.5 c")
        const withSignal = label.height
        card.model = row("polling_temp_sensor", { temperature: 21.57, rssidBm: -70, errors: 10 },
                         { pollingInterval: 2500 })
        compare(label.height, withSignal + part(card, "signalIndicator").height)
    }

    // Relative luminance of an opaque colour, each channel linearised from sRGB.
    function luminance(c) {
        const lin = v => v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
    }

    // Contrast ratio of a possibly translucent text colour drawn over an opaque background.
    function contrast(text, background) {
        const a = text.a
        const shown = Qt.rgba(text.r * a + background.r * (1 - a), text.g * a + background.g * (1 - a),
                              text.b * a + background.b * (1 - a), 1)
        const l1 = luminance(shown), l2 = luminance(background)
        return (Math.max(l1, l2) + 0.05) / (Math.min(l1, l2) + 0.05)
    }

    // `value` under each of the names prefix1 … prefixN, beside `extra`'s own keys.
    function everyChannel(prefix, count, value, extra) {
        const result = Object.assign({}, extra || {})
        for (let n = 1; n <= count; ++n)
            result[prefix + n] = value
        return result
    }

    // Every state of every card that numbers its channels on coloured cells.
    function test_channelDigitsReadable_data() {
        const rows = []
        for (const active of [true, false]) {
            for (const inUse of [true, false]) {
                const how = (inUse ? ", in use" : ", unused")
                rows.push({ tag: "contact sensor, " + (active ? "active" : "inactive") + how,
                            kind: "sensor_contact", channels: 6,
                            state: everyChannel("input", 6, active),
                            data: everyChannel("input", 6, inUse) })
                rows.push({ tag: "relays, " + (active ? "on" : "off") + how,
                            kind: "polling_contactor", channels: 16,
                            state: { power: active ? 100 : 0 },
                            data: everyChannel("switch", 16, inUse, { contactorAddress: 1 }) })
            }
        }
        return rows
    }

    function test_channelDigitsReadable(data) {
        const card = makeCard(row(data.kind, data.state, data.data))
        for (let n = 1; n <= data.channels; ++n) {
            const cell = part(card, "channel" + n)
            const digit = cell.children[0]
            compare(digit.text, String(n))
            const ratio = contrast(digit.color, cell.color)
            verify(ratio >= 4.5, "channel " + n + ": contrast " + ratio.toFixed(2) + " of "
                   + digit.color + " on " + cell.color)
        }
    }

    function test_climate_data() {
        return [
            { tag: "101325.4 Pa", pressure: 101325.4, text: "101.325 кПа" },
            { tag: "99999.5 Pa", pressure: 99999.5, text: "100 кПа" },
            { tag: "0 Pa", pressure: 0, text: "0 кПа" },
        ]
    }

    function test_climate(data) {
        const card = makeCard(row("polling_temp_pressure_humidity_sensor",
                                  { temperature: 22.5, pressure: data.pressure, humidity: 41.5 },
                                  { model: 1, pollingInterval: 1000 }))
        compare(part(card, "valueLabel").text, "22.5 °C")
        compare(part(card, "pressureLabel").text, data.text)
        compare(part(card, "humidityLabel").text, "φ: 41.5%")
    }

    function test_climateModification_data() {
        return [
            { tag: "temperature only", data: { model: 0 }, shown: false },
            { tag: "BME 280", data: { model: 2 }, shown: true },
            { tag: "no modification", data: {}, shown: true },
        ]
    }

    function test_climateModification(data) {
        const card = makeCard(row("polling_temp_pressure_humidity_sensor",
                                  { temperature: 20, pressure: 100000, humidity: 40 }, data.data))
        compare(part(card, "pressureLabel").visible, data.shown)
        compare(part(card, "humidityLabel").visible, data.shown)
    }

    function test_meterTable_data() {
        return [
            { tag: "voltage 229.6", row: 0, value: 229.6, text: "230" },
            { tag: "current 0.4", row: 1, value: 0.4, text: "0" },
            { tag: "power 1549", row: 2, value: 1549, text: "1.5" },
            { tag: "power 1550", row: 2, value: 1550, text: "1.6" },
            { tag: "power 1560", row: 2, value: 1560, text: "1.6" },
            { tag: "power -1550", row: 2, value: -1550, text: "-1.5" },
            { tag: "power -150", row: 2, value: -150, text: "-0.1" },
            { tag: "cos 0.87", row: 3, value: 0.87, text: "0.9" },
            { tag: "cos 0.84", row: 3, value: 0.84, text: "0.8" },
            { tag: "cos 0.956", row: 3, value: 0.956, text: "1" },
        ]
    }

    function test_meterTable(data) {
        const lists = { voltages: [0, 0, 0], amperages: [0, 0, 0], powers: [0, 0, 0],
                        cosines: [0, 0, 0] }
        const key = ["voltages", "amperages", "powers", "cosines"][data.row]
        lists[key] = [data.value, 0, data.value]
        lists.energy = 0
        lists.state = ""
        const card = makeCard(row("polling_rs_electric_meter", lists, { rsAddress: 5 }))
        compare(part(card, "phaseCell" + (data.row * 4 + 1)).text, data.text)
        compare(part(card, "phaseCell" + (data.row * 4 + 3)).text, data.text)
        compare(part(card, "phaseCell" + (data.row * 4)).text,
                ["V, В", "I, А", "P, кВт", "cosϕ"][data.row])
    }

    function test_meterReading_data() {
        return [
            { tag: "1000.004 + 2000 + 0.333", powers: [1000.004, 2000, 0.333], text: "3000.34 Вт" },
            { tag: "1000.5 + 2000.25 + 0", powers: [1000.5, 2000.25, 0], text: "3000.75 Вт" },
            { tag: "12345.678", powers: [12345.678, 0, 0], text: "12345.68 Вт" },
            { tag: "no powers", powers: undefined, text: "N/A" },
        ]
    }

    function test_meterReading(data) {
        const state = { energy: 1234.99, state: "" }
        if (data.powers !== undefined)
            state.powers = data.powers
        const card = makeCard(row("polling_rs_electric_meter", state, { rsAddress: 5 }))
        compare(part(card, "powerLabel").text, data.text)
        compare(part(card, "energyLabel").text, "1234 кВт-ч")
    }

    function test_meterStage_data() {
        return [
            { tag: "init", stage: "init", text: "Соединение" },
            { tag: "u", stage: "u", text: "Получение U" },
            { tag: "i", stage: "i", text: "Получение I" },
            { tag: "p", stage: "p", text: "Получение P" },
            { tag: "c", stage: "c", text: "Получение cos" },
            { tag: "e", stage: "e", text: "Получение E" },
            { tag: "waiting", stage: "", text: "Ожидание" },
            { tag: "other", stage: "x", text: "x" },
        ]
    }

    function test_meterStage(data) {
        const card = makeCard(row("polling_rs_electric_meter", { state: data.stage, powers: [0, 0, 0] },
                                  { rsAddress: 5 }))
        const line = part(card, "errorIndicator")
        compare(line.text, data.text)
        verify(Qt.colorEqual(line.color, Material.secondaryTextColor))
        card.model = row("polling_rs_electric_meter", { state: data.stage, powers: [0, 0, 0] },
                         { rsAddress: 5 }, fault(90))
        compare(line.text, "Ошибка связи\n1м 30с")
        verify(Qt.colorEqual(line.color, red(Material.Shade500)))
    }

    function test_busTitle_data() {
        return [
            { tag: "meter", kind: "polling_rs_electric_meter", data: { rsAddress: 5 }, title: "12, адрес на шине 5" },
            { tag: "wired meter", kind: "polling_rs_electric_meter", data: { rsAddress: 5 },
              void: true, title: "адрес на шине 5" },
            { tag: "relays", kind: "polling_contactor", data: { contactorAddress: 3 }, title: "12, адрес на шине 3" },
            { tag: "wired relays", kind: "polling_contactor", data: { contactorAddress: 2 },
              void: true, title: "адрес на шине 2" },
            { tag: "contacts", kind: "sensor_contact", data: { contactAddress: 1 }, title: "12, адрес на шине 1" },
            { tag: "wired contacts", kind: "sensor_contact", data: { contactAddress: 1 }, void: true,
              title: "адрес на шине 1" },
        ]
    }

    function test_busTitle(data) {
        const r = row(data.kind, {}, data.data)
        if (data.void)
            r.typeInfo.addressDefinition = { type: "void" }
        compare(part(makeCard(r), "titleLabel").text, data.title)
    }

    function test_formatRegister_data() {
        return [
            { tag: "holding 100", address: 100, type: 3, text: "400100" },
            { tag: "input 100", address: 100, type: 2, text: "300100" },
            { tag: "coil 100", address: 100, type: 1, text: "000100" },
            { tag: "discrete 100", address: 100, type: 0, text: "100100" },
            { tag: "coil 0", address: 0, type: 1, text: "000000" },
            { tag: "no type", address: 42, type: -1, text: "00042" },
            { tag: "type 4", address: 42, type: 4, text: "00042" },
            { tag: "65535", address: 65535, type: -1, text: "65535" },
            { tag: "six digits", address: 123456, type: 3, text: "423456" },
        ]
    }

    function test_formatRegister(data) {
        const card = makeCard(row("modbus_generic_register", {}, {}))
        compare(card.formatRegister(data.address, data.type), data.text)
    }

    function test_register_data() {
        return [
            { tag: "holding float32", data: { startAddress: 40, registerType: 3, dataType: 4,
              pollingInterval: 1000 }, title: "1, регистр 400040", kind: "Регистр хранения",
              range: "00040 - 00041", type: "float32" },
            { tag: "coil int16", data: { startAddress: 100, registerType: 1, dataType: 0,
              pollingInterval: 1000 }, title: "1, регистр 000100", kind: "Регистр флагов", range: "00100",
              type: "int16" },
            { tag: "input float64", data: { startAddress: 65535, registerType: 2, dataType: 5,
              pollingInterval: 10 }, title: "1, регистр 365535", kind: "Регистр ввода",
              range: "65535 - 65538", type: "float64" },
            { tag: "discrete uint32", data: { startAddress: 5, registerType: 0, dataType: 3,
              pollingInterval: 1000 }, title: "1, регистр 100005", kind: "Дискретный ввод",
              range: "00005 - 00006", type: "uint32" },
            { tag: "int32 of unknown kind", data: { startAddress: 7, registerType: 9, dataType: 2,
              pollingInterval: 1000 }, title: "1, регистр 00007", kind: "", range: "00007 - 00008",
              type: "int32" },
            { tag: "uint16 without type", data: { startAddress: 100, dataType: 1,
              pollingInterval: 1000 }, title: "1, регистр 00100", range: "00100", type: "uint16" },
        ]
    }

    function test_register(data) {
        const card = makeCard(row("modbus_generic_register", { value: 42, errors: 0 }, data.data,
                                  { address: 1 }))
        compare(part(card, "titleLabel").text, data.title)
        compare(part(card, "registerTypeLabel").visible, data.kind !== undefined)
        if (data.kind !== undefined)
            compare(part(card, "registerTypeLabel").text, data.kind)
        compare(part(card, "rangeLabel").text, data.range)
        compare(part(card, "dataTypeLabel").text, data.type)
        compare(part(card, "valueLabel").text, "42")
    }

    function test_registerValueAsStored() {
        const card = makeCard(row("modbus_generic_register", { value: 0.10000000149011612 },
                                  { startAddress: 0, registerType: 3, dataType: 4,
                                    pollingInterval: 10 }, { address: 1 }))
        compare(part(card, "valueLabel").text, "0.10000000149011612")
        compare(part(card, "intervalLabel").text, "0.01 c")
    }

    function test_relays_data() {
        const inUse = { switch1: true, switch2: true, switch5: true, contactorAddress: 1 }
        return [
            { tag: "power 100", power: 100, data: inUse, on: true },
            { tag: "power 0", power: 0, data: inUse, on: false },
            { tag: "power 20 under minimum 30", power: 20,
              data: Object.assign({ minimumPower: 30 }, inUse), on: false },
            { tag: "power 30 at minimum 30", power: 30,
              data: Object.assign({ minimumPower: 30 }, inUse), on: false },
            { tag: "power 31 over minimum 30", power: 31,
              data: Object.assign({ minimumPower: 30 }, inUse), on: true },
            { tag: "power 20 without minimum", power: 20, data: inUse, on: true },
            { tag: "negative power", power: -5, data: inUse, on: false },
        ]
    }

    function test_relays(data) {
        const card = makeCard(row("polling_contactor", { power: data.power }, data.data))
        compare(card.state, data.on)
        const green = Material.color(Material.Green, Material.Shade500)
        const grey = Material.color(Material.Grey, Material.Shade500)
        for (let n = 1; n <= 16; ++n) {
            const cell = part(card, "channel" + n)
            const used = n === 1 || n === 2 || n === 5
            verify(Qt.colorEqual(cell.color, used && data.on ? green : grey), "relay " + n)
            compare(cell.opacity, used ? 1 : 0.3, "relay " + n)
        }
    }

    function test_relayGeometry() {
        const card = makeCard(row("polling_contactor", { power: 0 }, { contactorAddress: 1 }))
        const grid = part(card, "channelGrid")
        compare([grid.width, grid.height], [240, 87])
        const first = part(card, "channel1")
        const second = part(card, "channel2")
        const third = part(card, "channel3")
        compare([first.width, first.height], [23, 23])
        compare(grid.rowSpacing, 41)
        // Column by column: relay 2 under relay 1, relay 3 in the next column.
        compare([second.x, second.y], [0, 64])
        compare([third.x, third.y], [31, 0])
        // A two-line fault caption leaves a low grid: the cells keep their width and shrink.
        card.model = row("polling_contactor", { power: 0 }, { contactorAddress: 1 }, fault(90))
        const caption = part(card, "errorIndicator")
        compare(grid.height, 87 - caption.height - 8)
        compare(first.width, 23)
        compare(first.height, Math.min(23, grid.height / 2 - 4))
        compare(grid.rowSpacing, Math.max(grid.height - 46, 8))
    }

    function test_contacts() {
        const card = makeCard(row("sensor_contact", { input4: true, input5: true },
                                  { input1: true, input4: true, contactAddress: 1 }))
        const green = Material.color(Material.Green, Material.Shade500)
        const grey = Material.color(Material.Grey, Material.Shade500)
        const expected = { 1: [grey, 1], 2: [grey, 0.3], 3: [grey, 0.3], 4: [green, 1],
                           5: [green, 0.3], 6: [grey, 0.3] }
        for (let n = 1; n <= 6; ++n) {
            const cell = part(card, "channel" + n)
            verify(Qt.colorEqual(cell.color, expected[n][0]), "input " + n)
            compare(cell.opacity, expected[n][1], "input " + n)
            compare(cell.enabled, expected[n][1] === 1, "input " + n)
        }
        const grid = part(card, "channelGrid")
        compare([grid.width, grid.height], [240, 87])
        fuzzyCompare(part(card, "channel1").width, 224 / 3, 1e-6)
        compare(part(card, "channel1").height, 35.5)
    }

    function test_universal() {
        const r = row("unknown", { power: 12.5, on: true, inputs: [1, 1, 1, 1, 1, 1],
                                   title: "Склад", extra: { a: 1 }, mode: 1 },
                      { pollingInterval: 1000, name: "Датчик" })
        r.typeInfo.state = [{ identificator: "power", description: "Мощность" },
                            { identificator: "on", description: "Включено" },
                            { identificator: "inputs", description: "Входы" },
                            { identificator: "title", description: "Название" },
                            { identificator: "extra", description: "Прочее" },
                            { identificator: "mode", description: "Режим", type: "choice",
                              items: ["Ручной", "Авто"] },
                            { identificator: "missing", description: "Нет значения" }]
        r.typeInfo.parameters = [{ identificator: "pollingInterval", description: "Интервал" },
                                 { identificator: "name", description: "Имя" }]
        const card = makeCard(r)
        compare(card.objectName, "universalTile")
        const list = part(card, "universalList")
        const rows = []
        const column = list.contentItem.children[0]
        for (let i = 0; i < column.children.length; ++i) {
            const child = column.children[i]
            if (child.objectName === "stateRow" || child.objectName === "parameterRow")
                rows.push([child.objectName, child.children[0].text, child.children[1].text])
        }
        // Values in words, as the gateway cards show them: a boolean as yes or no, a choice
        // by its item, a text without the quotes of its JSON form.
        compare(rows, [["stateRow", "Мощность", "12.5"], ["stateRow", "Включено", "Да"],
                       ["stateRow", "Входы", "[1,1,1,1,1,1]"], ["stateRow", "Название", "Склад"],
                       ["stateRow", "Прочее", "{\"a\":1}"], ["stateRow", "Режим", "Авто"],
                       ["stateRow", "Нет значения", ""],
                       ["parameterRow", "Интервал", "1000"], ["parameterRow", "Имя", "Датчик"]])
        // Nine rows fit no card: the scroll bar shows, and clicks still reach the card.
        tryVerify(() => list.contentHeight > list.height, TestSupport.waitMs)
        compare(part(card, "scrollBar").policy, ScrollBar.AlwaysOn)
        compare(list.interactive, false)
        const clicked = createTemporaryObject(spyComponent, testCase,
                                              { target: card, signalName: "clicked" })
        mouseClick(list, list.width / 4, 20)
        compare(clicked.count, 1)
        // With no more rows than fit, the bar goes.
        card.model = row("unknown")
        tryCompare(part(card, "scrollBar"), "policy", ScrollBar.AlwaysOff, TestSupport.waitMs)
    }

    // A key the row lacks shows nothing, never "undefined" or "NaN".
    function test_missingKeys_data() {
        return ["polling_lamp", "lamp_group", "beacon", "camera_alarm", "polling_temp_sensor",
                "polling_light_sensor", "sensor_contact", "polling_rs_electric_meter",
                "modbus_generic_register", "polling_contactor",
                "polling_temp_pressure_humidity_sensor", "unknown"].map(kind => ({ tag: kind,
                                                                                  kind: kind }))
    }

    function test_missingKeys(data) {
        for (const extra of [{}, { state: undefined, data: undefined }]) {
            const card = makeCard(row(data.kind, {}, {}, extra))
            for (const text of texts(card)) {
                verify(text.indexOf("undefined") < 0, text)
                verify(text.indexOf("NaN") < 0, text)
            }
        }
    }

    function test_screenshot() {
        const faulty = fault(90)
        const lampRow = row("polling_lamp", { power: 75, errors: 0, rssidBm: -58 }, {},
                            { radioString: "Демо-шлюз", deviceType: 1 })
        const climate = row("polling_temp_pressure_humidity_sensor",
                            { temperature: 22.4, pressure: 101325.4, humidity: 41, rssidBm: -64,
                              errors: 0 }, { model: 1, pollingInterval: 5000 })
        const universal = row("unknown", { power: 12.5, on: true }, { pollingInterval: 1000 })
        universal.typeInfo.state = [{ identificator: "power", description: "Мощность" },
                                    { identificator: "on", description: "Включено" }]
        universal.typeInfo.parameters = [{ identificator: "pollingInterval",
                                           description: "Интервал опроса" }]
        const meterLists = { voltages: [229.6, 231.2, 228.4], amperages: [6.8, 2.1, 0.4],
                             powers: [1560, 480, 92], cosines: [0.87, 0.94, 0.99],
                             energy: 1234.99, state: "p", rssidBm: -71, errors: 0 }
        const rows = [
            lampRow,
            row("lamp_group", { power: 49.5 }, { groupNumber: 3, addresses: [3, 5, 9] }),
            row("beacon", { active: true, activeTime: 320, inactiveTime: 0, rssidBm: -77 },
                { name: "Ворота", inactivityInterval: 10000 }),
            row("camera_alarm", { alarmed: true, armed: true, alarmStartTime: "2026-01-15 11:58:30",
                                  alarmEndTime: "" }, { name: "Проходная" }, { address: "cam-7" }),
            row("polling_temp_sensor", { temperature: 21.5, rssidBm: -66, errors: 5 },
                { pollingInterval: 1000 }),
            row("polling_light_sensor", { brightness: 120, rssidBm: -95, errors: 0 },
                { multiplier: 0.001, pollingInterval: 1000 }, { deviceType: 3 }),
            row("sensor_contact", { input1: true, input4: true, rssidBm: -60 },
                { input1: true, input2: true, input4: true, contactAddress: 1 }),
            row("polling_rs_electric_meter", meterLists, { rsAddress: 8 }),
            row("modbus_generic_register", { value: 42.5, errors: 0 },
                { startAddress: 40, registerType: 3, dataType: 4, pollingInterval: 1000 },
                { address: 1 }),
            row("polling_contactor", { power: 20, rssidBm: -62 },
                { switch1: true, switch2: true, switch5: true, minimumPower: 30,
                  contactorAddress: 3 }, faulty),
            climate,
            universal,
        ]
        const grid = createTemporaryObject(gridComponent, testCase, { x: 8, y: 8 })
        grid.rows = rows
        tryVerify(() => grid.children.length > rows.length, TestSupport.waitMs)
        tryVerify(() => {
            for (let i = 0; i < grid.children.length; ++i) {
                const child = grid.children[i]
                if (child.card === null)
                    return false
            }
            return true
        }, TestSupport.waitMs)
        // No card under the pointer, so that none shows its hover shade.
        mouseMove(testCase, testCase.width - 2, testCase.height - 2)
        waitForRendering(grid, TestSupport.waitMs)
        verify(TestSupport.screenshot(grid, "device-cards"))
    }
}
