import QtQuick
import QtQuick.Controls
import QtTest
import statistics 1.0
import TarvikTest 1.0

// The time range row: the bounds of every kind of period, stepping, the kind switch from the
// last hour or day, the comparison range and the picker dialogs. The executable also runs in
// Europe/Berlin, where days around a daylight-saving change are 23 and 25 hours long.
Item {
    id: root

    width: 1000
    height: 800

    Component {
        id: rowComponent

        TimeRow {
            width: root.width
        }
    }

    SignalSpy { id: dateSpy; signalName: "dateChanged" }
    SignalSpy { id: comparisonSpy; signalName: "comparisonChanged" }

    TestCase {
        name: "TimeRow"
        when: windowShown

        property var row: null

        function init() {
            row = createTemporaryObject(rowComponent, root)
            verify(row)
            dateSpy.target = row
            comparisonSpy.target = row
            dateSpy.clear()
            comparisonSpy.clear()
        }

        function text(date) {
            return Qt.formatDateTime(date, "yyyy-MM-dd HH:mm:ss.zzz")
        }
        function at(text) {
            const parts = text.split(/[- :.]/).map(Number)
            return new Date(parts[0], parts[1] - 1, parts[2], parts[3] || 0, parts[4] || 0,
                            parts[5] || 0, parts[6] || 0)
        }
        function child(parent, name) {
            const found = findChild(parent, name)
            verify(found, name)
            return found
        }
        // A click on a control of the row once the row has laid out what was just shown.
        function clickOn(name) {
            waitForItemPolished(child(row, "timeRowFlow"), TestSupport.waitMs)
            mouseClick(child(row, name))
        }

        function test_startsWithToday() {
            const now = new Date()
            compare(row.type, "day")
            compare(text(row.from), Qt.formatDate(now, "yyyy-MM-dd") + " 00:00:00.000")
            compare(text(row.to), Qt.formatDate(now, "yyyy-MM-dd") + " 23:59:59.999")
            const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1)
            compare(text(row.comparisonFrom), text(yesterday))
            compare(row.comparisonEnabled, false)
            compare(dateSpy.count, 0)
            compare(comparisonSpy.count, 0)
        }

        function test_setBounds_data() {
            return [
                { tag: "hour at 23:30", kind: "hour", date: "2024-03-10 23:30:00.000",
                  from: "2024-03-10 23:00:00.000", to: "2024-03-11 00:00:00.000" },
                { tag: "hour with seconds", kind: "hour", date: "2024-03-10 10:15:42.250",
                  from: "2024-03-10 10:00:00.000", to: "2024-03-10 11:00:00.000" },
                { tag: "day", kind: "day", date: "2024-02-29 13:45:00.000",
                  from: "2024-02-29 00:00:00.000", to: "2024-02-29 23:59:59.999" },
                { tag: "day of the spring change", kind: "day", date: "2024-03-31 12:00:00.000",
                  from: "2024-03-31 00:00:00.000", to: "2024-03-31 23:59:59.999" },
                { tag: "day of the autumn change", kind: "day", date: "2024-10-27 12:00:00.000",
                  from: "2024-10-27 00:00:00.000", to: "2024-10-27 23:59:59.999" },
                { tag: "week 53 of 2020", kind: "week", date: "2021-01-01 12:00:00.000",
                  from: "2020-12-28 00:00:00.000", to: "2021-01-03 23:59:59.999" },
                { tag: "week 1 of 2025", kind: "week", date: "2024-12-30 08:00:00.000",
                  from: "2024-12-30 00:00:00.000", to: "2025-01-05 23:59:59.999" },
                { tag: "week from its Sunday", kind: "week", date: "2024-03-17 23:59:59.999",
                  from: "2024-03-11 00:00:00.000", to: "2024-03-17 23:59:59.999" },
                { tag: "week over the autumn change", kind: "week", date: "2024-10-27 03:00:00.000",
                  from: "2024-10-21 00:00:00.000", to: "2024-10-27 23:59:59.999" },
                { tag: "week 1 of 2026", kind: "week", date: "2026-01-01 00:00:00.000",
                  from: "2025-12-29 00:00:00.000", to: "2026-01-04 23:59:59.999" },
                { tag: "leap February", kind: "month", date: "2024-02-10 09:00:00.000",
                  from: "2024-02-01 00:00:00.000", to: "2024-02-29 23:59:59.999" },
                { tag: "February", kind: "month", date: "2023-02-28 09:00:00.000",
                  from: "2023-02-01 00:00:00.000", to: "2023-02-28 23:59:59.999" },
                { tag: "January 31", kind: "month", date: "2024-01-31 09:00:00.000",
                  from: "2024-01-01 00:00:00.000", to: "2024-01-31 23:59:59.999" },
                { tag: "month of the spring change", kind: "month", date: "2024-03-31 22:00:00.000",
                  from: "2024-03-01 00:00:00.000", to: "2024-03-31 23:59:59.999" },
                { tag: "year", kind: "year", date: "2023-07-15 10:00:00.000",
                  from: "2023-01-01 00:00:00.000", to: "2023-12-31 23:59:59.999" },
                { tag: "year from its last day", kind: "year", date: "2023-12-31 23:59:59.999",
                  from: "2023-01-01 00:00:00.000", to: "2023-12-31 23:59:59.999" },
            ]
        }
        function test_setBounds(data) {
            const date = at(data.date)
            row.setDateByType(data.kind, date)
            compare(row.type, data.kind)
            compare(text(row.from), data.from)
            compare(text(row.to), data.to)
            compare(text(date), data.date, "the given date is left as it was")
            compare(dateSpy.count, 1)
            compare(text(dateSpy.signalArguments[0][0]), data.from)
            compare(text(dateSpy.signalArguments[0][1]), data.to)
        }

        function test_unknownKindDoesNothing() {
            row.setDateByType("decade", at("2024-03-10 10:00:00.000"))
            compare(row.type, "day")
            compare(dateSpy.count, 0)
            compare(text(row.offsetTimeByType("decade", at("2024-03-10 10:00:00.000"), 3)),
                    "2024-03-10 10:00:00.000")
        }

        // An hour is one real hour, also where the clock jumps: in Berlin the hour from 01:00
        // on 31 March 2024 ends at 03:00.
        function test_hourAcrossTheClockChange() {
            row.setHour(at("2024-03-31 01:30:00.000"))
            compare(row.to.getTime() - row.from.getTime(), 3600000)
            const end = row.to.getTime()
            row.next()
            compare(row.from.getTime(), end)
            compare(row.to.getTime() - row.from.getTime(), 3600000)
            row.previous()
            row.previous()
            compare(row.to.getTime() - row.from.getTime(), 3600000)
            compare(text(row.from), "2024-03-31 00:00:00.000")
        }

        function test_steps_data() {
            return [
                { tag: "next hour over midnight", kind: "hour", date: "2024-03-10 23:30:00.000",
                  step: 1, from: "2024-03-11 00:00:00.000", to: "2024-03-11 01:00:00.000" },
                { tag: "previous hour", kind: "hour", date: "2024-03-11 00:10:00.000",
                  step: -1, from: "2024-03-10 23:00:00.000", to: "2024-03-11 00:00:00.000" },
                { tag: "next day into the spring change", kind: "day",
                  date: "2024-03-30 10:00:00.000", step: 1,
                  from: "2024-03-31 00:00:00.000", to: "2024-03-31 23:59:59.999" },
                { tag: "next day out of the autumn change", kind: "day",
                  date: "2024-10-27 10:00:00.000", step: 1,
                  from: "2024-10-28 00:00:00.000", to: "2024-10-28 23:59:59.999" },
                { tag: "next week into a new ISO year", kind: "week",
                  date: "2020-12-30 10:00:00.000", step: 1,
                  from: "2021-01-04 00:00:00.000", to: "2021-01-10 23:59:59.999" },
                { tag: "previous week over the autumn change", kind: "week",
                  date: "2024-10-30 10:00:00.000", step: -1,
                  from: "2024-10-21 00:00:00.000", to: "2024-10-27 23:59:59.999" },
                { tag: "previous month from January", kind: "month",
                  date: "2024-01-01 00:00:00.000", step: -1,
                  from: "2023-12-01 00:00:00.000", to: "2023-12-31 23:59:59.999" },
                { tag: "next month from January 31", kind: "month",
                  date: "2024-01-31 00:00:00.000", step: 1,
                  from: "2024-02-01 00:00:00.000", to: "2024-02-29 23:59:59.999" },
                { tag: "next year", kind: "year", date: "2023-06-30 00:00:00.000", step: 1,
                  from: "2024-01-01 00:00:00.000", to: "2024-12-31 23:59:59.999" },
                { tag: "before 2010 without a bound", kind: "year",
                  date: "2010-06-30 00:00:00.000", step: -1,
                  from: "2009-01-01 00:00:00.000", to: "2009-12-31 23:59:59.999" },
                { tag: "into the future without a bound", kind: "year",
                  date: "2099-06-30 00:00:00.000", step: 1,
                  from: "2100-01-01 00:00:00.000", to: "2100-12-31 23:59:59.999" },
            ]
        }
        function test_steps(data) {
            row.setDateByType(data.kind, at(data.date))
            dateSpy.clear()
            if (data.step > 0)
                clickOn("nextButton")
            else
                clickOn("previousButton")
            compare(row.type, data.kind)
            compare(text(row.from), data.from)
            compare(text(row.to), data.to)
            compare(dateSpy.count, 1)
        }

        function test_buttonText_data() {
            return [
                { tag: "week", kind: "week", date: "2021-01-01 12:00:00.000",
                  text: "Неделя 53: 2020-12-28 - 2021-01-03" },
                { tag: "week of March", kind: "week", date: "2024-03-13 12:00:00.000",
                  text: "Неделя 11: 2024-03-11 - 2024-03-17" },
                { tag: "year", kind: "year", date: "2023-07-15 10:00:00.000", text: "2023" },
            ]
        }
        function test_buttonText(data) {
            row.setDateByType(data.kind, at(data.date))
            compare(child(row, "dropdownButton").text, data.text)
        }

        // The kind switch starts from the last hour or day set, never from a stepped range.
        function test_kindSwitch() {
            row.setDay(at("2024-03-15 10:00:00.000"))
            dateSpy.clear()
            clickOn("weekRadioButton")
            compare(row.type, "week")
            compare(text(row.from), "2024-03-11 00:00:00.000")
            clickOn("monthRadioButton")
            compare(text(row.from), "2024-03-01 00:00:00.000")
            compare(text(row.to), "2024-03-31 23:59:59.999")
            row.next()
            compare(text(row.from), "2024-04-01 00:00:00.000")
            clickOn("dayRadioButton")
            compare(text(row.from), "2024-03-15 00:00:00.000")
            compare(dateSpy.count, 4)
            verify(child(row, "dayRadioButton").checked)
            verify(!child(row, "monthRadioButton").checked)

            // The button of the current kind changes nothing.
            clickOn("dayRadioButton")
            compare(dateSpy.count, 4)
            verify(child(row, "dayRadioButton").checked)

            // A host's set function shows the date it gave.
            row.setMonth(at("2023-11-20 00:00:00.000"))
            compare(text(row.from), "2023-11-01 00:00:00.000")
            verify(child(row, "monthRadioButton").checked)
        }

        function test_hourChoiceHidden() {
            verify(!child(row, "hourRadioButton").parent.visible)
            row.hourVisible = true
            verify(child(row, "hourRadioButton").parent.visible)
            clickOn("hourRadioButton")
            compare(row.type, "hour")
            row.setHour(at("2024-05-05 17:20:00.000"))
            dateSpy.clear()
            row.hourVisible = false
            compare(row.type, "day")
            compare(text(row.from), "2024-05-05 00:00:00.000")
            compare(dateSpy.count, 1)
            // Hidden on another kind: nothing happens.
            row.hourVisible = true
            row.hourVisible = false
            compare(dateSpy.count, 1)
        }

        function test_comparison() {
            row.comparisonVisible = true
            row.setWeek(at("2024-03-13 12:00:00.000"))
            comparisonSpy.clear()
            dateSpy.clear()
            verify(!child(row, "comparisonButton").visible)
            clickOn("addComparisonButton")
            verify(row.comparisonEnabled)
            compare(text(row.comparisonFrom), "2024-03-04 00:00:00.000")
            compare(comparisonSpy.count, 1)
            compare(comparisonSpy.signalArguments[0][0], true)
            const button = child(row, "comparisonButton")
            verify(button.visible)
            compare(button.text, "Неделя 10: 2024-03-04 - 2024-03-10")

            // A change of kind aligns the comparison first, then sets the range.
            const order = []
            const onDate = function() { order.push("date") }
            const onComparison = function(enabled, from) { order.push("comparison " + text(from)) }
            row.dateChanged.connect(onDate)
            row.comparisonChanged.connect(onComparison)
            clickOn("monthRadioButton")
            row.dateChanged.disconnect(onDate)
            row.comparisonChanged.disconnect(onComparison)
            compare(order, ["comparison 2024-03-01 00:00:00.000", "date"])

            // The comparison has the main range's length: after a 31-day month, April runs
            // one day into May.
            row.setMonth(at("2024-03-10 00:00:00.000"))
            row.setComparison(at("2024-04-15 10:00:00.000"))
            compare(text(row.comparisonFrom), "2024-04-01 00:00:00.000")
            compare(button.to.getTime() - row.comparisonFrom.getTime(),
                    row.to.getTime() - row.from.getTime())
            compare(Qt.formatDate(button.to, "yyyy-MM-dd"), "2024-05-01")

            // Stepping leaves the comparison where it is.
            row.next()
            compare(text(row.comparisonFrom), "2024-04-01 00:00:00.000")

            comparisonSpy.clear()
            clickOn("removeComparisonButton")
            verify(!row.comparisonEnabled)
            compare(comparisonSpy.count, 1)
            compare(comparisonSpy.signalArguments[0][0], false)
        }

        function test_comparisonHiddenReportsOff() {
            row.comparisonVisible = true
            row.addComparison()
            row.comparisonVisible = false
            dateSpy.clear()
            comparisonSpy.clear()
            row.refresh()
            compare(dateSpy.count, 1)
            compare(comparisonSpy.count, 1)
            compare(comparisonSpy.signalArguments[0][0], false)
            verify(row.comparisonEnabled)
            row.comparisonVisible = true
            row.refresh()
            compare(comparisonSpy.signalArguments[1][0], true)
        }

        // The initial comparison start follows the range until it is first assigned.
        function test_comparisonFollowsFromUntilSet() {
            row.setDay(at("2024-03-15 10:00:00.000"))
            compare(text(row.comparisonFrom), "2024-03-14 00:00:00.000")
            row.setDay(at("2024-03-01 10:00:00.000"))
            compare(text(row.comparisonFrom), "2024-02-29 00:00:00.000")
        }

        function weekPage() {
            const pages = child(row.weekDialog.contentItem, "weekPages")
            tryVerify(() => pages.currentItem !== null, TestSupport.waitMs)
            return pages.currentItem
        }

        // January 2021 opens with week 53 of 2020; it is highlighted only for a date in it.
        function test_weekPicker_data() {
            return [
                { tag: "in the last week of 2020", date: "2021-01-01 12:00:00.000",
                  highlighted: "week_2020_53", plain: "week_2021_1" },
                { tag: "in week 2 of 2021", date: "2021-01-15 12:00:00.000",
                  highlighted: "week_2021_2", plain: "week_2020_53" },
            ]
        }
        function test_weekPicker(data) {
            let chosen = null
            row.getWeekDialog(at(data.date), function(date) { chosen = date })
            tryVerify(() => row.weekDialog.opened, TestSupport.waitMs)
            const page = weekPage()
            compare(page.month, 0)
            compare(page.year, 2021)
            compare(child(row.weekDialog.contentItem, "weekMonthTitle").text.slice(-4), "2021")
            const first = child(page, "week_2020_53")
            compare(first.subText, "2020-12-28 - 2021-01-03")
            verify(child(page, data.highlighted).highlighted)
            verify(!child(page, data.plain).highlighted)

            mouseClick(child(page, "week_2021_1"))
            tryVerify(() => !row.weekDialog.visible, TestSupport.waitMs)
            compare(text(chosen), "2021-01-10 23:59:59.999")
        }

        function test_weekPickerPages() {
            row.getWeekDialog(at("2010-02-10 12:00:00.000"), function() {})
            tryVerify(() => row.weekDialog.opened, TestSupport.waitMs)
            let page = weekPage()
            compare(page.year, 2010)
            compare(page.month, 1)
            verify(!child(row.weekDialog.contentItem, "weekPreviousMonth").enabled)
            const next = child(row.weekDialog.contentItem, "weekNextMonth")
            verify(next.enabled)
            mouseClick(next)
            tryCompare(child(row.weekDialog.contentItem, "weekPages"), "currentIndex", 1, TestSupport.waitMs)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !row.weekDialog.visible, TestSupport.waitMs)

            // The last page is the current month.
            const now = new Date()
            row.getWeekDialog(now, function() {})
            tryVerify(() => row.weekDialog.opened, TestSupport.waitMs)
            page = weekPage()
            compare(page.year, now.getFullYear())
            compare(page.month, now.getMonth())
            verify(!child(row.weekDialog.contentItem, "weekNextMonth").enabled)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !row.weekDialog.visible, TestSupport.waitMs)
        }

        // The dropdown opens the picker of the current kind and a choice sets the range.
        function test_dropdownSetsTheWeek() {
            row.setWeek(at("2021-01-01 12:00:00.000"))
            dateSpy.clear()
            clickOn("dropdownButton")
            tryVerify(() => row.weekDialog.opened, TestSupport.waitMs)
            const page = weekPage()
            compare(page.month, 11)
            compare(page.year, 2020)
            verify(child(page, "week_2020_53").highlighted)
            mouseClick(child(page, "week_2020_52"))
            tryVerify(() => !row.weekDialog.visible, TestSupport.waitMs)
            compare(text(row.from), "2020-12-21 00:00:00.000")
            compare(text(row.to), "2020-12-27 23:59:59.999")
            compare(dateSpy.count, 1)
        }

        function test_pickerClosedWithoutChoice() {
            let calls = 0
            row.getMonthDialog(at("2024-03-10 00:00:00.000"), function() { ++calls })
            tryVerify(() => row.monthDialog.opened, TestSupport.waitMs)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !row.monthDialog.visible, TestSupport.waitMs)
            compare(calls, 0)
            compare(dateSpy.count, 0)
        }

        function test_monthPicker() {
            let chosen = null
            row.getMonthDialog(at("2024-03-10 00:00:00.000"), function(date) { chosen = date })
            tryVerify(() => row.monthDialog.opened, TestSupport.waitMs)
            const list = child(row.monthDialog.contentItem, "monthList")
            const now = new Date()
            compare(list.count, (now.getFullYear() - 2010) * 12 + now.getMonth())
            verify(!findChild(list, "month_2010_1"))
            verify(child(list, "month_2010_2"))
            verify(child(list, "month_2024_3").highlighted)
            verify(!child(list, "month_2024_4").highlighted)
            const december = child(list, "month_2023_12")
            verify(december.text.indexOf("2023 г. ") === 0)
            // Bottom to top: the older month lies lower.
            verify(december.mapToItem(list, 0, 0).y > child(list, "month_2024_1").mapToItem(list, 0, 0).y)
            row.monthDialog.flickable.contentY = december.mapToItem(
                        row.monthDialog.flickable.contentItem, 0, 0).y
            mouseClick(december)
            tryVerify(() => !row.monthDialog.visible, TestSupport.waitMs)
            compare(text(chosen), "2023-12-01 00:00:00.000")
        }

        function test_yearPicker_data() {
            return [
                { tag: "inside", date: "2015-06-01 00:00:00.000", current: 2015,
                  highlighted: true },
                { tag: "before 2010", date: "2005-06-01 00:00:00.000",
                  current: new Date().getFullYear(), highlighted: false },
            ]
        }
        function test_yearPicker(data) {
            let chosen = null
            row.getYearDialog(at(data.date), function(date) { chosen = date })
            tryVerify(() => row.yearDialog.opened, TestSupport.waitMs)
            const list = child(row.yearDialog.contentItem, "yearList")
            compare(list.count, new Date().getFullYear() - 2010 + 1)
            compare(list.currentItem.text, String(data.current))
            compare(list.currentItem.highlighted, data.highlighted)
            const entry = child(list, "year_2012")
            row.yearDialog.flickable.contentY = entry.mapToItem(
                        row.yearDialog.flickable.contentItem, 0, 0).y
            mouseClick(entry)
            tryVerify(() => !row.yearDialog.visible, TestSupport.waitMs)
            compare(text(chosen), "2012-01-01 00:00:00.000")
        }
    }
}
