import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import DateTools 1.0
import Backend 1.0

// The period selector of the statistics screens: one hour, day, ISO week, month or year in
// local time, aligned to the calendar, with an optional comparison period of the same length.
// Every bound is computed on a copy, so a date once assigned to from, to or comparisonFrom is
// never changed under its readers.
Pane {
    id: timeRow

    property var from: dayStart(new Date())
    property var to: dayEnd(new Date())
    property alias type: d.type
    readonly property bool compact: ApplicationWindow.window?.mobileAspect ?? false
    property bool hourVisible: false
    property bool comparisonVisible: false
    property bool comparisonEnabled: false
    property var comparisonFrom: dayStart(new Date(from.getTime() - 86400000))
    property date lastSetDay: new Date()

    readonly property alias dropdownButton: dropdownButton
    readonly property alias comparisonButton: comparisonButton
    readonly property alias weekDialog: weekDialog
    readonly property alias monthDialog: monthDialog
    readonly property alias yearDialog: yearDialog

    signal dateChanged(var from, var to)
    signal comparisonChanged(bool enabled, var from)

    function refresh() {
        dateChanged(from, to)
        emitComparison()
    }

    // Hours are counted in elapsed time, unlike the calendar fields of days and months:
    // where the clock jumps forward, setting the minutes to 60 would land on a local time
    // that does not exist, which the script engine resolves back into the same hour.
    function hourStart(date) {
        const source = new Date(date)
        return new Date(source.getTime() - source.getMinutes() * 60000
                        - source.getSeconds() * 1000 - source.getMilliseconds())
    }
    function hourEnd(date) {
        const source = new Date(date)
        return new Date(source.getTime() + (60 - source.getMinutes()) * 60000)
    }
    function dayStart(date) {
        const result = new Date(date)
        result.setHours(0, 0, 0, 0)
        return result
    }
    function dayEnd(date) {
        const result = new Date(date)
        result.setHours(23, 59, 59, 999)
        return result
    }
    function weekStart(date) {
        const week = DateTools.weekNumberAndYear(date)
        return dayStart(d.getDateOfISOWeek(week.weekNumber, week.year))
    }
    function monthStart(date) {
        return new Date(date.getFullYear(), date.getMonth(), 1)
    }
    function yearStart(date) {
        return new Date(date.getFullYear(), 0, 1)
    }
    // The start of the period of `kind` that holds `date`.
    function periodStart(kind, date) {
        switch (kind) {
        case "hour": return hourStart(date)
        case "day": return dayStart(date)
        case "week": return weekStart(date)
        case "month": return monthStart(date)
        case "year": return yearStart(date)
        }
        return new Date(date)
    }

    function setHour(date) {
        from = hourStart(date)
        // From the start rather than the given moment: a moment with seconds would end the
        // hour that many seconds into the next one.
        to = hourEnd(from)
        lastSetDay = from
        type = "hour"
        dateChanged(from, to)
    }
    function setDay(date) {
        from = dayStart(date)
        to = dayEnd(date)
        lastSetDay = from
        type = "day"
        dateChanged(from, to)
    }
    function setWeek(date) {
        console.log("Week:", date)
        from = weekStart(date)
        const sunday = new Date(from)
        sunday.setDate(sunday.getDate() + 6)
        to = dayEnd(sunday)
        type = "week"
        dateChanged(from, to)
    }
    function setMonth(date) {
        from = monthStart(date)
        const end = dayEnd(date)
        end.setDate(32)
        end.setDate(0)
        to = end
        type = "month"
        dateChanged(from, to)
    }
    function setYear(date) {
        from = yearStart(date)
        const end = dayEnd(date)
        end.setMonth(11)
        end.setDate(32)
        end.setDate(0)
        to = end
        type = "year"
        dateChanged(from, to)
    }
    function offsetTimeByType(kind, date, offset) {
        const result = new Date(date)
        switch (kind) {
        case "hour": result.setTime(result.getTime() + offset * 3600000); break
        case "day": result.setDate(result.getDate() + offset); break
        case "week": result.setDate(result.getDate() + 7 * offset); break
        case "month": result.setMonth(result.getMonth() + offset); break
        case "year": result.setFullYear(result.getFullYear() + offset); break
        }
        return result
    }
    function setDateByType(kind, date) {
        switch (kind) {
        case "hour": setHour(date); break
        case "day": setDay(date); break
        case "week": setWeek(date); break
        case "month": setMonth(date); break
        case "year": setYear(date); break
        }
    }
    function previous() {
        setDateByType(type, offsetTimeByType(type, from, -1))
    }
    function next() {
        setDateByType(type, offsetTimeByType(type, from, 1))
    }
    // A radio button: the new kind starts from the last hour or day that was set.
    function selectKind(kind) {
        if (kind !== type)
            setDateByType(kind, lastSetDay)
    }

    function getWeekDialog(date, callback) {
        weekDialog.initialDate = date
        weekDialog.callback = callback
        weekDialog.open()
    }
    function getMonthDialog(date, callback) {
        monthDialog.initialDate = date
        monthDialog.callback = callback
        monthDialog.open()
    }
    function getYearDialog(date, callback) {
        yearDialog.initialDate = date
        yearDialog.callback = callback
        yearDialog.open()
    }

    function emitComparison() {
        comparisonChanged(comparisonEnabled && comparisonVisible, comparisonFrom)
    }
    function addComparison() {
        comparisonFrom = offsetTimeByType(type, from, -1)
        comparisonEnabled = true
        emitComparison()
    }
    function removeComparison() {
        comparisonEnabled = false
        emitComparison()
    }
    function setComparison(date) {
        comparisonFrom = periodStart(type, date)
        emitComparison()
    }
    // Opens the picker of the current kind for `date`; `callback` receives the choice.
    function openPicker(kind, date, callback) {
        switch (kind) {
        case "hour": EM.GlobalDialogs.getHourDialog(Overlay.overlay, date, callback); break
        case "day": EM.GlobalDialogs.getDateDialog(Overlay.overlay, date, callback); break
        case "week": getWeekDialog(date, callback); break
        case "month": getMonthDialog(date, callback); break
        case "year": getYearDialog(date, callback); break
        }
    }

    // The program's language, read again when it changes: the page outlives a switch.
    locale: {
        Qt.uiLanguage;
        return Qt.locale();
    }
    leftPadding: 16
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    height: implicitHeight
    implicitHeight: flow.implicitHeight + (compact ? 24 : 32)

    onHourVisibleChanged: {
        if (!hourVisible && type === "hour")
            setDay(from)
    }

    QtObject {
        id: d

        property string type: "day"

        function min() {
            return new Date(2010, 1, 1, 23, 59, 59, 999)
        }
        function max() {
            return timeRow.dayStart(new Date())
        }
        // One {month, year} per month from min() to max(), oldest first. Qt's CalendarModel
        // miscounts a range of many years and leaves out its last month.
        function months() {
            const list = []
            const first = min()
            const last = max()
            for (let year = first.getFullYear(); year <= last.getFullYear(); ++year) {
                const from = year === first.getFullYear() ? first.getMonth() : 0
                const to = year === last.getFullYear() ? last.getMonth() : 11
                for (let month = from; month <= to; ++month)
                    list.push({ "month": month, "year": year })
            }
            return list
        }
        // The entry of a months() list that holds `date`; -1 outside.
        function monthIndex(list, date) {
            if (!(date instanceof Date) || list.length === 0)
                return -1
            const index = (date.getFullYear() - list[0].year) * 12 + date.getMonth() - list[0].month
            return index >= 0 && index < list.length ? index : -1
        }

        // The Monday that starts ISO week `w` of ISO year `y`.
        function getDateOfISOWeek(w, y) {
            const result = new Date(y, 0, 1 + (w - 1) * 7)
            const dow = result.getDay()
            if (dow <= 4)
                result.setDate(result.getDate() - dow + 1)
            else
                result.setDate(result.getDate() + 8 - dow)
            return result
        }

        onTypeChanged: {
            timeRow.comparisonFrom = timeRow.periodStart(type, timeRow.comparisonFrom)
            timeRow.emitComparison()
        }
    }

    Timer {
        id: reconnectRefreshTimer

        interval: 1000
        repeat: false
        onTriggered: timeRow.dateChanged(timeRow.from, timeRow.to)
    }

    Connections {
        target: Backend
        function onStatusChanged() {
            if (Backend.status === Backend.Connected)
                reconnectRefreshTimer.start()
        }
    }

    Flow {
        id: flow

        objectName: "timeRowFlow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Repeater {
            model: [
                { kind: "hour", text: qsTr("Час") },
                { kind: "day", text: qsTr("День") },
                { kind: "week", text: qsTr("Неделя") },
                { kind: "month", text: qsTr("Месяц") },
                { kind: "year", text: qsTr("Год") }
            ]

            Item {
                required property var modelData

                visible: modelData.kind !== "hour" || timeRow.hourVisible
                width: radio.implicitWidth
                height: 56

                RadioButton {
                    id: radio

                    objectName: modelData.kind + "RadioButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.text
                    // The row's kind alone checks a button; a click asks for the kind.
                    checkable: false
                    autoExclusive: false
                    checked: timeRow.type === modelData.kind
                    onClicked: timeRow.selectKind(modelData.kind)
                }
            }
        }

        Row {
            FluidControls.ToolButton {
                objectName: "previousButton"
                anchors.verticalCenter: parent.verticalCenter
                icon.source: FluidControls.Utils.iconUrl("navigation/chevron_left")
                onReleased: timeRow.previous()
            }
            TimeRowDropdownButton {
                id: dropdownButton

                objectName: "dropdownButton"
                anchors.verticalCenter: parent.verticalCenter
                type: timeRow.type
                from: timeRow.from
                to: timeRow.to
                compact: timeRow.compact
                locale: timeRow.locale
                onOpenHourDialog: time => timeRow.openPicker("hour", time, timeRow.setHour)
                onOpenDayDialog: date => timeRow.openPicker("day", date, timeRow.setDay)
                onOpenWeekDialog: date => timeRow.openPicker("week", date, timeRow.setWeek)
                onOpenMonthDialog: date => timeRow.openPicker("month", date, timeRow.setMonth)
                onOpenYearDialog: date => timeRow.openPicker("year", date, timeRow.setYear)
            }
            FluidControls.ToolButton {
                objectName: "nextButton"
                anchors.verticalCenter: parent.verticalCenter
                icon.source: FluidControls.Utils.iconUrl("navigation/chevron_right")
                onReleased: timeRow.next()
            }
        }

        Row {
            visible: timeRow.comparisonVisible

            Button {
                objectName: "addComparisonButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: !timeRow.comparisonEnabled
                flat: true
                text: qsTr("Сравнение")
                icon.source: FluidControls.Utils.iconUrl("content/add")
                onReleased: timeRow.addComparison()
            }
            TimeRowDropdownButton {
                id: comparisonButton

                objectName: "comparisonButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: timeRow.comparisonEnabled
                type: timeRow.type
                from: timeRow.comparisonFrom
                to: new Date(timeRow.comparisonFrom.getTime()
                             + DateTools.msecTo(timeRow.from, timeRow.to))
                compact: timeRow.compact
                locale: timeRow.locale
                onOpenHourDialog: time => timeRow.openPicker("hour", time, timeRow.setComparison)
                onOpenDayDialog: date => timeRow.openPicker("day", date, timeRow.setComparison)
                onOpenWeekDialog: date => timeRow.openPicker("week", date, timeRow.setComparison)
                onOpenMonthDialog: date => timeRow.openPicker("month", date, timeRow.setComparison)
                onOpenYearDialog: date => timeRow.openPicker("year", date, timeRow.setComparison)
            }
            FluidControls.ToolButton {
                objectName: "removeComparisonButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: timeRow.comparisonEnabled
                icon.source: FluidControls.Utils.iconUrl("navigation/close")
                toolTip: qsTr("Убрать сравнение")
                onReleased: timeRow.removeComparison()
            }
        }
    }

    // Entries of the three pickers: a click chooses and closes; Escape or a press outside
    // closes without a choice, so they have no buttons.
    EM.Dialog {
        id: weekDialog

        property var initialDate: timeRow.from
        property var callback: function() {}

        title: qsTr("Выбор недели")
        Material.background: timeRow.Material.background
        topPadding: 0
        leftPadding: 0
        rightPadding: 0
        footer: Item { implicitHeight: 48 }

        Item {
            id: weekContent

            property var currentDate: weekDialog.initialDate
            readonly property var months: d.months()
            readonly property var currentWeek: DateTools.weekNumberAndYear(currentDate)

            function aboutToShow() {
                weekPages.highlightMoveDuration = 0
                weekPages.currentIndex = d.monthIndex(weekContent.months, weekDialog.initialDate)
                weekPages.positionViewAtIndex(weekPages.currentIndex, ListView.Beginning)
                weekPages.highlightMoveDuration = 200
            }

            implicitWidth: 420
            implicitHeight: weekBar.height + weekPages.height

            Item {
                id: weekBar

                anchors.left: parent.left
                anchors.right: parent.right
                height: 64

                FluidControls.ToolButton {
                    objectName: "weekPreviousMonth"
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: weekPages.currentIndex > 0
                    icon.source: FluidControls.Utils.iconUrl("navigation/chevron_left")
                    onClicked: weekPages.decrementCurrentIndex()
                }
                FluidControls.SubheadingLabel {
                    objectName: "weekMonthTitle"
                    anchors.centerIn: parent
                    readonly property var page: weekPages.currentIndex >= 0
                                                && weekPages.currentIndex < weekContent.months.length
                                                ? weekContent.months[weekPages.currentIndex] : null
                    text: page ? timeRow.locale.standaloneMonthName(page.month, Locale.LongFormat)
                                 + " " + page.year : ""
                }
                FluidControls.ToolButton {
                    objectName: "weekNextMonth"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: weekPages.currentIndex < weekPages.count - 1
                    icon.source: FluidControls.Utils.iconUrl("navigation/chevron_right")
                    onClicked: weekPages.incrementCurrentIndex()
                }
            }

            ListView {
                id: weekPages

                objectName: "weekPages"
                anchors.top: weekBar.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                height: 300
                clip: true
                interactive: false
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                highlightRangeMode: ListView.StrictlyEnforceRange
                highlightMoveDuration: 200
                model: weekContent.months

                delegate: WeekNumberColumn {
                    id: page

                    required property var modelData

                    width: weekPages.width
                    height: weekPages.height
                    month: modelData.month
                    year: modelData.year
                    locale: timeRow.locale
                    spacing: 0

                    delegate: FluidControls.ListItem {
                        id: weekEntry

                        required property int index
                        required property int weekNumber
                        readonly property int weekYear:
                            index === 0 && weekNumber > 1 && page.month === 0 ? page.year - 1
                            : index > 3 && weekNumber === 1 && page.month === 11 ? page.year + 1
                            : page.year
                        readonly property var monday: timeRow.dayStart(d.getDateOfISOWeek(weekNumber,
                                                                                         weekYear))
                        readonly property var sunday: {
                            const result = new Date(monday)
                            result.setDate(result.getDate() + 6)
                            return timeRow.dayEnd(result)
                        }

                        objectName: "week_" + weekYear + "_" + weekNumber
                        width: page.width
                        height: page.height / 6
                        implicitHeight: height
                        text: weekNumber
                        subText: Qt.formatDate(monday, "yyyy-MM-dd") + " - "
                                 + Qt.formatDate(sunday, "yyyy-MM-dd")
                        highlighted: weekNumber === weekContent.currentWeek.weekNumber
                                     && weekYear === weekContent.currentWeek.year
                        background: PickerHighlight { entry: weekEntry }
                        onClicked: {
                            weekContent.currentDate = sunday
                            weekDialog.callback(sunday)
                            weekDialog.close()
                        }
                        onPressAndHold: console.log("Week", weekNumber, "current week",
                                                    weekContent.currentWeek.weekNumber)
                    }
                }
            }
        }
    }

    EM.Dialog {
        id: monthDialog

        property var initialDate: timeRow.from
        property var callback: function() {}

        Material.background: timeRow.Material.background
        topPadding: 0
        leftPadding: 0
        rightPadding: 0
        footer: null
        header: Rectangle {
            implicitWidth: monthDialog.width
            implicitHeight: monthHeader.implicitHeight + 32
            color: monthDialog.Material.theme === Material.Dark ? monthDialog.Material.dialogColor
                                                                : monthDialog.Material.accent

            Column {
                id: monthHeader

                anchors.fill: parent
                anchors.margins: 16

                FluidControls.BodyLabel {
                    level: 2
                    font.pixelSize: 16
                    color: "white"
                    opacity: 0.7
                    text: monthDialog.initialDate instanceof Date
                          ? monthDialog.initialDate.getFullYear() : ""
                }
                Label {
                    width: parent.width
                    font.pixelSize: 30
                    color: "white"
                    wrapMode: Text.Wrap
                    text: monthDialog.initialDate instanceof Date
                          ? timeRow.locale.standaloneMonthName(monthDialog.initialDate.getMonth(),
                                                               Locale.LongFormat) : ""
                }
            }
        }

        // Newest month at the top, the oldest at the bottom: the current month is the one
        // the user most often wants. Each year's months are headed by the year, except the
        // current year's.
        Item {
            id: monthList

            property var currentDate: monthDialog.initialDate
            readonly property var months: d.months()
            readonly property int count: monthRepeater.count
            readonly property Item currentItem: currentIndex >= 0 ? monthRepeater.itemAt(currentIndex)
                                                                  : null
            property int currentIndex: -1

            function aboutToShow() {
                const index = d.monthIndex(monthList.months, monthDialog.initialDate)
                currentIndex = index >= 0 ? months.length - 1 - index : -1
                Qt.callLater(monthDialog.showEntry, monthDialog.flickable, currentItem)
            }

            objectName: "monthList"
            implicitWidth: 420
            implicitHeight: monthListColumn.implicitHeight

            Column {
                id: monthListColumn

                width: parent.width


                Repeater {
                    id: monthRepeater

                    model: monthList.months.length
                    delegate: Column {
                        id: monthGroup

                        required property int index
                        readonly property var entry: monthList.months[monthList.months.length - 1 - index]
                        readonly property int month: entry.month
                        readonly property int year: entry.year
                        readonly property bool oldest: index === monthList.months.length - 1

                        width: monthList.width

                        FluidControls.Subheader {
                            visible: monthGroup.month === 11
                                     && monthGroup.year < d.max().getFullYear()
                            text: monthGroup.year
                        }
                        FluidControls.ListItem {
                            id: monthEntry

                            objectName: "month_" + monthGroup.year + "_" + (monthGroup.month + 1)
                            width: parent.width
                            background: PickerHighlight { entry: monthEntry }
                            text: monthGroup.year + " " + qsTr("г.") + " "
                                  + timeRow.locale.standaloneMonthName(monthGroup.month,
                                                                       Locale.LongFormat)
                            highlighted: monthList.currentDate instanceof Date
                                         && monthList.currentDate.getFullYear() === monthGroup.year
                                         && monthList.currentDate.getMonth() === monthGroup.month
                            onClicked: {
                                const date = new Date(monthGroup.year, monthGroup.month, 1)
                                monthList.currentDate = date
                                monthDialog.callback(date)
                                monthDialog.close()
                            }
                        }
                        // The first year's heading would name the year before it: kept as space
                        // under the oldest month, but not shown.
                        FluidControls.Subheader {
                            visible: monthGroup.oldest
                            opacity: 0
                            text: monthGroup.year - 1
                        }
                    }
                }
            }
        }

        // Scrolls a picker's dialog so that its chosen entry is in view.
        function showEntry(view, entry) {
            if (!view || !entry)
                return
            const top = entry.mapToItem(view.contentItem, 0, 0).y
            view.contentY = Math.max(0, Math.min(top - (view.height - entry.height) / 2,
                                                 view.contentHeight - view.height))
        }
    }

    EM.Dialog {
        id: yearDialog

        property var initialDate: timeRow.from
        property var callback: function() {}

        Material.background: timeRow.Material.background
        topPadding: 0
        leftPadding: 0
        rightPadding: 0
        footer: null
        header: Rectangle {
            implicitWidth: yearDialog.width
            implicitHeight: yearHeader.implicitHeight + 32
            color: yearDialog.Material.theme === Material.Dark ? yearDialog.Material.dialogColor
                                                               : yearDialog.Material.accent

            Label {
                id: yearHeader

                anchors.fill: parent
                anchors.margins: 16
                font.pixelSize: 30
                color: "white"
                wrapMode: Text.Wrap
                text: yearDialog.initialDate instanceof Date ? yearDialog.initialDate.getFullYear()
                                                              : ""
            }
        }

        // Newest year at the top.
        Item {
            id: yearList

            property var currentDate: yearDialog.initialDate
            property var years: []
            readonly property int count: yearRepeater.count
            readonly property Item currentItem: currentIndex >= 0 ? yearRepeater.itemAt(currentIndex)
                                                                  : null
            property int currentIndex: -1

            function aboutToShow() {
                const entries = []
                for (let year = d.max().getFullYear(); year >= d.min().getFullYear(); --year)
                    entries.push(year)
                years = entries
                const index = yearDialog.initialDate instanceof Date
                            ? entries.indexOf(yearDialog.initialDate.getFullYear()) : -1
                currentIndex = index >= 0 ? index : 0
                Qt.callLater(monthDialog.showEntry, yearDialog.flickable, currentItem)
            }

            objectName: "yearList"
            implicitWidth: 420
            implicitHeight: yearListColumn.implicitHeight

            Column {
                id: yearListColumn

                width: parent.width

                Repeater {
                    id: yearRepeater

                    model: yearList.years
                    delegate: FluidControls.ListItem {
                        id: yearEntry

                        required property int modelData

                        objectName: "year_" + modelData
                        width: yearList.width
                        background: PickerHighlight { entry: yearEntry }
                        text: modelData
                        highlighted: yearList.currentDate instanceof Date
                                     && yearList.currentDate.getFullYear() === modelData
                        onClicked: {
                            const date = new Date(modelData, 0, 1)
                            yearList.currentDate = date
                            yearDialog.callback(date)
                            yearDialog.close()
                        }
                    }
                }
            }
        }
    }

    // The background of a picker entry: the chosen one in the accent colour.
    component PickerHighlight: Rectangle {
        required property ItemDelegate entry
        readonly property color tint: entry.highlighted ? entry.Material.accent
                                                        : entry.Material.foreground

        color: entry.highlighted ? Qt.rgba(tint.r, tint.g, tint.b, 0.2)
                                 : entry.down || entry.hovered ? Qt.rgba(tint.r, tint.g, tint.b, 0.06)
                                                               : "transparent"
    }
}
