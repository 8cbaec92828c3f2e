import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A calendar date picker: the chosen date in a header, a month view with arrows to the
// previous and next month, the days of the week and optionally the week numbers. A click on a
// day of the range from..to chooses it; the time of day of selectedDate is kept.
Control {
    id: picker

    enum Orientation { Landscape, Portrait }

    property int orientation: DatePicker.Landscape
    property date selectedDate: new Date()
    property date from: new Date(1900, 0, 1)
    property date to: new Date(2100, 11, 31)
    property bool dayOfWeekRowVisible: true
    property bool weekNumberVisible: true
    property int month: selectedDate.getMonth()
    property int year: selectedDate.getFullYear()
    readonly property alias monthGrid: grid

    function previousMonth() {
        if (month === 0) {
            month = 11;
            --year;
        } else {
            --month;
        }
    }

    function nextMonth() {
        if (month === 11) {
            month = 0;
            ++year;
        } else {
            ++month;
        }
    }

    function inRange(date) {
        const day = new Date(date.getFullYear(), date.getMonth(), date.getDate());
        const first = new Date(from.getFullYear(), from.getMonth(), from.getDate());
        const last = new Date(to.getFullYear(), to.getMonth(), to.getDate());
        return day >= first && day <= last;
    }

    // Chooses a day, keeping the time of day that selectedDate holds.
    function selectDay(date) {
        if (!inRange(date))
            return;
        const chosen = new Date(selectedDate.getTime());
        chosen.setFullYear(date.getFullYear(), date.getMonth(), date.getDate());
        selectedDate = chosen;
    }

    padding: 0
    implicitWidth: orientation === DatePicker.Portrait ? 328 : 520
    implicitHeight: orientation === DatePicker.Portrait ? header.implicitHeight + body.implicitHeight
                                                        : body.implicitHeight

    contentItem: GridLayout {
        columns: picker.orientation === DatePicker.Portrait ? 1 : 2
        rowSpacing: 0
        columnSpacing: 0

        Rectangle {
            id: header

            implicitHeight: 96
            Layout.fillWidth: picker.orientation === DatePicker.Portrait
            Layout.fillHeight: picker.orientation !== DatePicker.Portrait
            Layout.preferredWidth: 168
            color: picker.Material.primaryColor

            Column {
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Label {
                    text: picker.selectedDate.getFullYear()
                    font.pixelSize: 16
                    color: "white"
                    opacity: 0.7
                }
                Label {
                    objectName: "selectedDateLabel"
                    text: picker.selectedDate.toLocaleDateString(picker.locale, "ddd, d MMM")
                    font.pixelSize: 32
                    color: "white"
                }
            }
        }

        Rectangle {
            id: body

            implicitWidth: 328
            implicitHeight: column.implicitHeight + 16
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: picker.Material.theme === Material.Dark ? "#424242" : "white"

            ColumnLayout {
                id: column

                anchors.fill: parent
                anchors.margins: 8
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true

                    ToolButton {
                        objectName: "previousMonthButton"
                        icon.source: Utils.iconUrl("navigation/chevron_left")
                        onClicked: picker.previousMonth()
                    }
                    Label {
                        objectName: "monthLabel"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: new Date(picker.year, picker.month, 1).toLocaleDateString(picker.locale, "MMMM yyyy")
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                    ToolButton {
                        objectName: "nextMonthButton"
                        icon.source: Utils.iconUrl("navigation/chevron_right")
                        onClicked: picker.nextMonth()
                    }
                }

                DayOfWeekRow {
                    Layout.fillWidth: true
                    Layout.leftMargin: weeks.visible ? weeks.width : 0
                    visible: picker.dayOfWeekRowVisible
                    locale: picker.locale
                    Layout.preferredHeight: 32
                    delegate: Label {
                        text: shortName
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: picker.Material.secondaryTextColor
                        font.pixelSize: 12
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    WeekNumberColumn {
                        id: weeks

                        visible: picker.weekNumberVisible
                        month: grid.month
                        year: grid.year
                        locale: picker.locale
                        Layout.preferredHeight: 6 * 40
                        delegate: Label {
                            text: weekNumber
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: picker.Material.secondaryTextColor
                            font.pixelSize: 12
                        }
                    }

                    MonthGrid {
                        id: grid

                        Layout.fillWidth: true
                        Layout.preferredHeight: 6 * 40
                        month: picker.month
                        year: picker.year
                        locale: picker.locale
                        delegate: Label {
                            readonly property bool selected: model.day === picker.selectedDate.getDate()
                                                             && model.month === picker.selectedDate.getMonth()
                                                             && model.year === picker.selectedDate.getFullYear()

                            text: model.day
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            opacity: model.month === grid.month ? 1 : 0.38
                            enabled: picker.inRange(model.date)
                            color: selected ? "white" : model.today ? picker.Material.accentColor
                                                                    : picker.Material.foreground
                            font.pixelSize: 13

                            background: Rectangle {
                                anchors.centerIn: parent
                                width: 36
                                height: 36
                                radius: 18
                                color: picker.Material.accentColor
                                visible: parent.selected
                            }
                        }
                        onClicked: date => picker.selectDay(date)
                    }
                }
            }
        }
    }
}
