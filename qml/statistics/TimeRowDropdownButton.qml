import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import DateTools 1.0

// The button of a time range row that shows one range and asks for the picker of its kind.
Button {
    id: button

    required property string type
    required property var from
    required property var to
    required property bool compact

    signal openHourDialog(var time)
    signal openDayDialog(var date)
    signal openWeekDialog(var date)
    signal openMonthDialog(var date)
    signal openYearDialog(var date)

    function rangeText() {
        if (!(from instanceof Date) || !(to instanceof Date))
            return ""
        switch (type) {
        case "day":
            return from.toLocaleDateString(locale, compact ? Locale.ShortFormat : Locale.LongFormat)
        case "week": {
            const week = DateTools.weekNumber(from)
            if (compact)
                return Qt.formatDate(from, "yyyy") + " " + week + ": " + Qt.formatDate(from, "MM-dd")
                        + " - " + Qt.formatDate(to, "MM-dd")
            return qsTr("Неделя") + " " + week + ": " + Qt.formatDate(from, "yyyy-MM-dd") + " - "
                    + Qt.formatDate(to, "yyyy-MM-dd")
        }
        case "month":
            return locale.standaloneMonthName(from.getMonth(), Locale.LongFormat) + " "
                    + from.getFullYear()
        case "year":
            return Qt.formatDate(from, "yyyy")
        case "hour":
            return from.toLocaleDateString(locale, Locale.ShortFormat) + " "
                    + Qt.formatTime(from, "HH:mm")
        default:
            return from.toLocaleDateString(locale, Locale.LongFormat) + " - "
                    + to.toLocaleDateString(locale, Locale.LongFormat)
        }
    }

    flat: true
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 16
    width: compact ? implicitWidth
                   : type === "day" ? Math.max(implicitWidth, 316)
                                    : type === "month" ? Math.max(implicitWidth, 180) : implicitWidth
    // Only the first letter up, as a sentence begins: Russian writes weekdays and months in
    // lower case, which a capital on every word would not keep.
    text: {
        const range = rangeText()
        return range.charAt(0).toUpperCase() + range.slice(1)
    }

    contentItem: FluidControls.BodyLabel {
        level: 2
        text: button.text
        visible: text !== ""
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        color: button.Material.primaryTextColor
    }

    onClicked: {
        switch (type) {
        case "hour": openHourDialog(from); break
        case "day": openDayDialog(from); break
        case "week": openWeekDialog(from); break
        case "month": openMonthDialog(from); break
        case "year": openYearDialog(from); break
        }
    }
}
