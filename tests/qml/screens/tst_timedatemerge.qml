import QtQuick
import QtTest
import screens
import TarvikTest 1.0

// The time page of a machine whose zone and internet time another station sets meanwhile: a
// reading reaches the fields left alone, keeps an edit and tells of it, and the save sends
// the edit with the machine's latest zone.
TestCase {
    id: testCase

    name: "TimeDateMerge"
    when: windowShown
    visible: true
    width: 800
    height: 800

    // The main window's snack bar, as the page's merge reaches it by name.
    QtObject {
        id: snackbar

        property var texts: []

        function open(text, timeout) {
            texts = texts.concat([text])
        }
    }

    Component {
        id: pageComponent

        TimeDateSettingsComponent {
            property var sent: null
            // The answers of the last save, which the machine gives when the case says.
            property var taken: null
            property var refused: null

            width: 760
            timeInfo: ({ "timezone": "Europe/Berlin", "ntp": false,
                         "timezonesList": ["Europe/Berlin", "Europe/Moscow", "Asia/Omsk"] })
            onTimeSet: (date, timezone, ntp, callback, refusal) => {
                sent = { "timezone": timezone, "ntp": ntp }
                taken = callback
                refused = refusal
            }
        }
    }

    function reading(page, zone, ntp) {
        page.timeInfo = { "timezone": zone, "ntp": ntp, "timezonesList": ["Europe/Berlin", "Europe/Moscow", "Asia/Omsk"] }
    }

    function init() {
        snackbar.texts = []
    }

    function test_fieldLeftAloneFollowsTheMachine() {
        const page = createTemporaryObject(pageComponent, testCase)
        page.ntpBox.checked = true
        reading(page, "Europe/Moscow", false)
        tryCompare(page.zoneField, "selectedText", "Europe/Moscow", 10000)
        verify(page.ntpBox.checked)
        compare(snackbar.texts, ["Время и дата: другая станция сохранила изменения, они показаны. Ваши несохранённые изменения остались."])
        verify(page.onSave())
        compare(page.sent, { "timezone": "Europe/Moscow", "ntp": true })
    }

    // The save over another station's change says so once the machine took it, never with a
    // refusal.
    function test_editKeptAndTold_data() {
        return [{ tag: "taken", taken: true }, { tag: "refused", taken: false }]
    }

    function test_editKeptAndTold(data) {
        const page = createTemporaryObject(pageComponent, testCase)
        page.zoneField.selectedIndex = 2
        page.zoneField.itemSelected(2)
        reading(page, "Europe/Moscow", true)
        compare(page.zoneField.selectedText, "Asia/Omsk")
        verify(page.ntpBox.checked)
        compare(snackbar.texts, ["Время и дата: другая станция изменила то, что вы правите (Часовой пояс). Ваши изменения остались; сохранение запишет их вместо изменений другой станции."])
        verify(page.onSave())
        compare(page.sent, { "timezone": "Asia/Omsk", "ntp": true })
        compare(snackbar.texts.length, 1)
        if (data.taken) {
            page.taken()
            compare(snackbar.texts[1], "Время и дата: сохранено вместо изменений другой станции (Часовой пояс)")
        } else {
            page.refused()
            compare(snackbar.texts.length, 1)
        }
    }

    // The machine's time information holding the page's record `record` (its merge's form).
    function readingOf(page, record) {
        reading(page, record.zone, record.ntp)
    }

    // Another value of the field at `key` of the record, as another station sets it (or this
    // one, away from `avoid` too); undefined for a field the test knows no value of.
    function otherValue(key, value, avoid) {
        if (key === "zone") {
            for (const zone of ["Europe/Moscow", "Asia/Omsk", "Europe/Berlin"]) {
                if (zone !== value && zone !== avoid)
                    return zone
            }
        }
        if (key === "ntp")
            return !value
        return undefined
    }

    // The page's field of `key`, and its label as the operator reads it.
    function fieldOf(page, key) {
        return key === "zone" ? page.zoneField : key === "ntp" ? page.ntpBox : null
    }

    function labelOf(page, key) {
        const field = fieldOf(page, key)
        return key === "zone" ? field.label : field.text
    }

    function shownValue(page, key) {
        return key === "zone" ? page.zoneField.selectedText : page.ntpBox.checked
    }

    // Sets the field to `value` by mouse, as the operator does.
    function editByMouse(page, key, value) {
        const field = fieldOf(page, key)
        verify(field, "no field for " + key)
        if (key === "ntp") {
            if (page.ntpBox.checked !== value)
                mouseClick(field)
            compare(page.ntpBox.checked, value)
            return
        }
        mouseClick(field)
        tryCompare(field.popup, "opened", true, TestSupport.waitMs)
        let row = null
        for (let i = 0; i < field.list.count && !row; ++i) {
            field.list.positionViewAtIndex(i, ListView.Contain)
            const item = field.list.itemAtIndex(i)
            if (item && item.text === value)
                row = item
        }
        verify(row, "the zone menu offers no " + value)
        mouseClick(row)
        tryCompare(field.popup, "visible", false, TestSupport.waitMs)
        compare(field.selectedText, value)
    }

    // A picture of the page once the internet time's box has stopped moving.
    function picture(page, name) {
        const indicator = page.ntpBox.checkboxItem.indicator
        tryVerify(() => indicator.scale === 1 && indicator.children[0].scale === (page.ntpBox.checked ? 1 : 0),
                  TestSupport.waitMs, "the box's mark is still moving")
        verify(TestSupport.screenshot(page, name))
    }

    // Gone from the window at once, so that the next page is the only one it shows.
    function dispose(page) {
        page.visible = false
        page.destroy()
    }

    function pageWithMerge() {
        const page = createTemporaryObject(pageComponent, testCase)
        const merge = findChild(page, "fieldMerge")
        verify(merge, "the page has no FieldMerge")
        tryCompare(merge, "begun", true, TestSupport.waitMs)
        return [page, merge]
    }

    // Every field of the page's record (as its merge holds the machine's): another station
    // changes it alone while the operator edits another field by mouse; the page shows the
    // change, keeps the edit and says so, and the save sends both. Then both change that field:
    // the operator's value is kept and sent, and both notices name the field by its label.
    function test_eachFieldBesideAnotherStation() {
        const first = pageWithMerge()
        const keys = Object.keys(first[1].server)
        dispose(first[0])
        verify(keys.length >= 2, "the record holds " + keys.length + " field(s)")
        for (const key of keys) {
            // Another station changes `key` while the operator edits another field.
            const other = keys.find(name => name !== key)
            let [page, merge] = pageWithMerge()
            const server = merge.server
            const edited = otherValue(other, server[other])
            verify(edited !== undefined, "no value known for " + other)
            editByMouse(page, other, edited)
            verify(merge.changes()[other] !== undefined, other + " is no edit")
            snackbar.texts = []
            let record = Object.assign({}, server)
            record[key] = otherValue(key, server[key])
            verify(record[key] !== undefined, "no value known for " + key)
            readingOf(page, record)
            tryVerify(() => shownValue(page, key) === record[key], TestSupport.waitMs,
                      key + " does not show the other station's " + record[key])
            compare(shownValue(page, other), edited, other + ": the edit here was lost")
            compare(merge.changes()[key], undefined, key + " counts as edited here")
            picture(page, "time-beside-another-station-" + key)
            compare(snackbar.texts, ["Время и дата: другая станция сохранила изменения, они показаны. Ваши несохранённые изменения остались."],
                    key)
            verify(page.onSave())
            compare(page.sent, { "timezone": key === "zone" ? record.zone : edited,
                                 "ntp": key === "ntp" ? record.ntp : edited }, key + ": the save")
            compare(snackbar.texts.length, 1, key + ": " + snackbar.texts.join(" | "))

            // Both change `key`; a clash would be named as the field is labelled.
            dispose(page)
            ;[page, merge] = pageWithMerge()
            const label = labelOf(page, key)
            verify(label !== "", key + " has no label")
            compare(merge.labelsOf([key]), label, key + ": a clash would be named otherwise")
            const mine = otherValue(key, merge.server[key])
            record = Object.assign({}, merge.server)
            record[key] = otherValue(key, merge.server[key], mine)
            // A choice of two (the internet time on or off): both stations set it alike,
            // which is no clash.
            if (record[key] === mine) {
                dispose(page)
                continue
            }
            editByMouse(page, key, mine)
            snackbar.texts = []
            readingOf(page, record)
            tryVerify(() => snackbar.texts.length > 0, TestSupport.waitMs, key + ": nothing told")
            compare(snackbar.texts[0], "Время и дата: другая станция изменила то, что вы правите (%1). Ваши изменения остались; сохранение запишет их вместо изменений другой станции.".arg(label))
            compare(shownValue(page, key), mine, key + ": the edit here was lost")
            picture(page, "time-beside-another-station-clash-" + key)
            verify(page.onSave())
            compare(key === "zone" ? page.sent.timezone : page.sent.ntp, mine, key + ": the save")
            page.taken()
            compare(snackbar.texts[1], "Время и дата: сохранено вместо изменений другой станции (%1)".arg(label))
            dispose(page)
        }
    }

    function test_unchangedReadingChangesNothing() {
        const page = createTemporaryObject(pageComponent, testCase)
        page.ntpBox.checked = true
        reading(page, "Europe/Berlin", false)
        verify(page.ntpBox.checked)
        compare(page.zoneField.selectedText, "Europe/Berlin")
        compare(snackbar.texts, [])
    }
}
