import QtQuick
import QtTest
import screens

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

            width: 760
            timeInfo: ({ "timezone": "Europe/Berlin", "ntp": false,
                         "timezonesList": ["Europe/Berlin", "Europe/Moscow", "Asia/Omsk"] })
            onTimeSet: (date, timezone, ntp, callback) => sent = { "timezone": timezone, "ntp": ntp }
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

    function test_editKeptAndTold() {
        const page = createTemporaryObject(pageComponent, testCase)
        page.zoneField.selectedIndex = 2
        page.zoneField.itemSelected(2)
        reading(page, "Europe/Moscow", true)
        compare(page.zoneField.selectedText, "Asia/Omsk")
        verify(page.ntpBox.checked)
        compare(snackbar.texts, ["Время и дата: другая станция изменила то, что вы правите (Часовой пояс). Ваши изменения остались; сохранение запишет их вместо изменений другой станции."])
        verify(page.onSave())
        compare(page.sent, { "timezone": "Asia/Omsk", "ntp": true })
        compare(snackbar.texts[1], "Время и дата: сохранено вместо изменений другой станции (Часовой пояс)")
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
