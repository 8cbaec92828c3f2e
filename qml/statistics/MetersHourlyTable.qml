import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Window
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import ModelToArrayAdapter 1.0
import MetersHourlyListModel 1.0

// The electricity meters' consumption over the time row's range: a row per hour, day or
// month, per meter the energy of phases A, B and C and their sum, a header band with each
// meter's name and reading and a totals footer. The time column stays at the left while the
// table scrolls sideways; a click on a meter's cells opens that meter's graph page.
Item {
    id: table

    property var timeFilter: null
    property bool canRefresh: true
    readonly property alias model: tableModel
    readonly property alias provider: tableModel.provider
    readonly property int count: meters.count
    readonly property real cellWidth: Math.max(96, widthMeasure.implicitWidth + 16)
    property real timeColumnWidth: 120
    readonly property real timeMinWidth: timeMeasure.implicitWidth + 8
    readonly property bool lightTheme: Material.theme === Material.Light
    readonly property color headerColor: lightTheme ? Material.color(Material.Grey, Material.Shade300)
                                                    : Material.color(Material.Grey, Material.Shade800)
    readonly property color columnMinorSeparatorColor: headerColor
    readonly property color headerBorderColor: lightTheme ? Qt.darker(headerColor, 1.2)
                                                          : Qt.lighter(headerColor, 1.2)
    readonly property real hairline: Math.round(1 / Screen.devicePixelRatio * 4) / 4
    readonly property real groupWidth: 4 * cellWidth
    readonly property real tableWidth: timeColumnWidth + tableModel.header.length * groupWidth
    readonly property alias list: list
    readonly property alias headerBand: headerBand
    readonly property alias footerBand: footerBand
    readonly property alias widthMeasure: widthMeasure
    readonly property alias busyIndicator: busyIndicator
    readonly property alias placeholder: placeholder

    // What a cell shows for a time without the meter's samples, as the export's "no data".
    readonly property string noDataMark: "—"

    signal clearModels()

    // Three decimals at most, halves rounded upwards.
    function roundData(value) {
        return Math.round(Number(value) * 1000) / 1000;
    }
    // The widest number a cell has to hold: the largest footer sum, rounded up, with three
    // decimals (1234.2 gives "1235.000"); "0.000" without a positive sum.
    function widthText(footer) {
        let largest = 0;
        for (const entry of footer ?? [])
            largest = Math.max(largest, Number(entry?.sum ?? 0) || 0);
        return Math.ceil(largest) + ".000";
    }
    function timeLabel(time, type) {
        const date = new Date(time);
        switch (type) {
        case "day":
            return date.toLocaleString(Qt.locale(), "HH:00");
        case "week":
            return Qt.locale().standaloneDayName(date.getDay(), Locale.ShortFormat);
        case "month":
            return date.toLocaleString(Qt.locale(), "dd.MM");
        case "year":
            return Qt.locale().standaloneMonthName(date.getMonth(), Locale.ShortFormat);
        default:
            return date.toLocaleString(Qt.locale(), "HH:mm");
        }
    }
    // The day of the readings in the header: the period's last, or today while the period
    // runs, as the reading is the latest one there is.
    function readingDate() {
        const end = new Date(timeFilter.to);
        const now = new Date();
        return end > now ? now : end;
    }
    // The meter group under `x`, measured from the first group; -1 left of it.
    function groupAt(x) {
        return x < 0 ? -1 : Math.floor(x / groupWidth);
    }
    function openGraph(group, time) {
        const uid = tableModel.header[group];
        if (group < 0 || uid === undefined || !timeFilter)
            return;
        nav.show("meter_graph", { "graphObject": uid, "period": timeFilter.type, "initialDate": time });
    }
    function meterName(uid) {
        return devicesListModel.getByUid(uid)?.prettyString ?? "";
    }

    Connections {
        target: tableModel
        function onFooterChanged() {
            widthMeasure.text = table.widthText(tableModel.footer);
        }
    }
    Connections {
        target: table.timeFilter
        function onDateChanged(from, to) {
            table.clearModels();
            if (table.canRefresh)
                tableModel.provider.requestStatistics();
        }
    }

    SortFilterProxyModel {
        id: meters

        sourceModel: devicesListModel
        filters: [
            RegExpFilter {
                roleName: "commonType"
                pattern: "polling_rs_electric_meter"
                syntax: RegExpFilter.Wildcard
                caseSensitivity: Qt.CaseInsensitive
            },
            ZoneAccessFilter { roleName: "zoneUid" }
        ]
        sorters: RoleSorter {
            roleName: "sort"
        }
    }

    ModelToArrayAdapter {
        id: meterUids

        model: meters
        roles: ["uid"]
    }

    MetersHourlyListModel {
        id: tableModel

        from: table.timeFilter ? table.timeFilter.from : new Date()
        to: table.timeFilter ? table.timeFilter.to : new Date()
        filter: meterUids.array
    }

    // A row just begun comes into the table as the export reads it, without the refresh
    // button: the model fetches again once the clock has passed a row's start.
    Timer {
        objectName: "newRowTimer"
        interval: 5000
        repeat: true
        running: table.visible && table.canRefresh && table.timeFilter !== null
        onTriggered: tableModel.takeInNewRow()
    }

    // The row interval follows the period kind; an hour range keeps the interval it had.
    Binding {
        target: tableModel
        property: "rowInterval"
        when: table.timeFilter !== null && ["day", "week", "month", "year"].includes(table.timeFilter.type)
        value: {
            switch (table.timeFilter ? table.timeFilter.type : "") {
            case "day": return MetersHourlyListModel.Hour;
            case "year": return MetersHourlyListModel.Month;
            default: return MetersHourlyListModel.Day;
            }
        }
        restoreMode: Binding.RestoreNone
    }

    FluidControls.TitleLabel {
        id: widthMeasure

        objectName: "cellWidthMeasure"
        visible: false
        font.weight: Font.Bold
        text: "0.000"
    }
    FluidControls.DialogLabel {
        id: timeMeasure

        visible: false
        color: "transparent"
        text: "MM:MM"
    }

    // Behind the rows: the time column's background and the separators of the groups.
    Item {
        id: background

        x: -list.contentX
        y: list.y
        width: table.tableWidth
        height: list.height
        visible: table.count !== 0

        Rectangle {
            width: table.timeColumnWidth
            height: parent.height
            color: table.headerColor

            Rectangle {
                anchors.right: parent.right
                width: table.hairline
                height: parent.height
                color: table.headerBorderColor
            }
        }
        Repeater {
            model: tableModel.header.length

            Item {
                required property int index

                x: table.timeColumnWidth + index * table.groupWidth
                width: table.groupWidth
                height: parent.height

                Rectangle {
                    visible: parent.index > 0
                    width: 3
                    height: parent.height
                    color: table.headerColor
                }
                Repeater {
                    model: 3

                    Rectangle {
                        required property int index

                        x: (index + 1) * table.cellWidth
                        width: 1
                        height: parent.height
                        color: table.columnMinorSeparatorColor
                    }
                }
            }
        }
    }

    ListView {
        id: list

        objectName: "metersTableList"
        anchors.top: parent.top
        anchors.topMargin: headerBand.height
        anchors.bottom: parent.bottom
        anchors.bottomMargin: footerBand.height
        anchors.left: parent.left
        anchors.right: parent.right
        clip: true
        visible: table.count !== 0
        model: tableModel
        contentWidth: table.tableWidth
        flickableDirection: Flickable.AutoFlickIfNeeded
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height || contentWidth > width
        ScrollBar.vertical: verticalBar
        ScrollBar.horizontal: horizontalBar

        delegate: Item {
            id: row

            required property int index
            required property var time
            required property var values

            objectName: "metersTableRow"
            width: table.tableWidth
            height: 48

            Repeater {
                model: row.values

                Item {
                    id: group

                    required property int index
                    required property var modelData

                    objectName: "meterGroup"
                    x: table.timeColumnWidth + index * table.groupWidth
                    width: table.groupWidth
                    height: row.height
                    clip: true

                    Ripple {
                        width: parent.width
                        height: parent.height
                        anchor: group
                        color: group.Material.rippleColor
                        active: rowArea.containsMouse && table.groupAt(rowArea.mouseX) === group.index
                        pressed: rowArea.pressed && table.groupAt(rowArea.mouseX) === group.index
                    }
                    Row {
                        Repeater {
                            model: [group.modelData?.p0 ?? 0, group.modelData?.p1 ?? 0,
                                group.modelData?.p2 ?? 0, group.modelData?.sum ?? 0]

                            FluidControls.SubheadingLabel {
                                required property var modelData

                                objectName: "meterCell"
                                width: table.cellWidth
                                height: row.height
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                // A time without the meter's samples is no zero consumption.
                                text: group.modelData?.hasData === false
                                      ? table.noDataMark : String(table.roundData(modelData))
                            }
                        }
                    }
                }
            }

            MouseArea {
                id: rowArea

                x: table.timeColumnWidth
                width: row.width - x
                height: row.height
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton
                onClicked: mouse => table.openGraph(table.groupAt(mouse.x), row.time)
            }

            Rectangle {
                objectName: "timeCell"
                z: 1
                x: list.contentX > 16 ? list.contentX - 16 : 0
                width: Math.min(table.timeColumnWidth,
                                Math.max(table.timeColumnWidth - (list.contentX - 16), table.timeMinWidth))
                height: row.height
                color: table.headerColor

                FluidControls.DialogLabel {
                    objectName: "timeLabel"
                    anchors.fill: parent
                    anchors.margins: 4
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: table.timeFilter ? table.timeLabel(row.time, table.timeFilter.type) : ""
                }
            }
        }
    }

    EM.HardMouseScroll {
        anchors.fill: list
        flickable: list
        scrollbar: verticalBar
    }

    ScrollBar {
        id: verticalBar

        parent: table
        x: list.width - width - Math.max(list.width - table.tableWidth, 0)
        y: list.y
        width: 8
        height: list.height
        policy: ScrollBar.AsNeeded
    }

    FluidControls.ThinDivider {
        anchors.top: list.top
        width: parent.width
        visible: table.count !== 0 && !list.atYBeginning
    }
    FluidControls.ThinDivider {
        anchors.bottom: list.bottom
        width: parent.width
        visible: table.count !== 0 && !list.atYEnd
    }

    // Header band: the meters' names, readings and column captions.
    Rectangle {
        id: headerBand

        objectName: "metersHeaderBand"
        x: -list.contentX
        width: table.tableWidth
        // The tallest meter's name and reading above the captions' row, 112 at the least.
        height: Math.max(112, headerBand.groupsHeight)
        property real groupsHeight: 0

        function measureGroups() {
            let tallest = 0;
            for (let i = 0; i < headerGroups.count; ++i) {
                const group = headerGroups.itemAt(i);
                if (group)
                    tallest = Math.max(tallest, group.implicitHeight);
            }
            groupsHeight = tallest;
        }
        color: table.headerColor
        visible: table.count !== 0

        Rectangle {
            width: parent.width
            height: table.hairline
            color: table.headerBorderColor
        }
        Rectangle {
            x: table.timeColumnWidth
            anchors.bottom: parent.bottom
            width: parent.width - x
            height: table.hairline
            color: table.headerBorderColor
        }
        FluidControls.SubheadingLabel {
            width: table.timeColumnWidth
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Время")
        }
        Repeater {
            id: headerGroups

            model: tableModel.header
            onItemAdded: headerBand.measureGroups()
            onItemRemoved: headerBand.measureGroups()

            Column {
                id: headerGroup

                onImplicitHeightChanged: headerBand.measureGroups()

                required property int index
                required property var modelData

                objectName: "meterHeader"
                x: table.timeColumnWidth + index * table.groupWidth
                width: table.groupWidth

                FluidControls.TitleLabel {
                    objectName: "meterName"
                    width: parent.width
                    // A long name, or a reading in a longer language, takes another line
                    // and the band grows with it: in a box of one line it ran out of the
                    // band's top, and cut to one line it lost the words that tell it apart.
                    height: Math.max(32, implicitHeight)
                    leftPadding: 4
                    rightPadding: 4
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    text: table.meterName(headerGroup.modelData)
                }
                FluidControls.SubheadingLabel {
                    objectName: "meterReading"
                    width: parent.width
                    height: Math.max(32, implicitHeight)
                    leftPadding: 4
                    rightPadding: 4
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Потреблено на %1: %2 кВт-ч")
                            .arg(table.timeFilter ? Qt.formatDate(table.readingDate(), "yyyy-MM-dd") : "")
                            .arg(tableModel.totalEnergy[headerGroup.index] ?? 0)
                }
                Row {
                    Repeater {
                        model: [qsTr("Фаза A"), qsTr("Фаза B"), qsTr("Фаза C"), qsTr("Сумма")]

                        FluidControls.BodyLabel {
                            required property string modelData

                            objectName: "columnCaption"
                            level: 2
                            width: table.cellWidth
                            height: 48
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: modelData + "\n" + qsTr("кВт-ч")
                        }
                    }
                }
            }
        }
    }

    // Drags on the header band scroll the table sideways, as a flick on the rows does.
    MouseArea {
        id: headerDrag

        property real pressX: 0
        property real lastX: 0
        property real lastTime: 0
        property real velocity: 0
        property bool dragging: false

        objectName: "metersHeaderDrag"
        width: list.width
        height: headerBand.height
        visible: table.count !== 0
        acceptedButtons: Qt.LeftButton
        onPressed: mouse => {
            pressX = mouse.x;
            lastX = mouse.x;
            dragging = false;
            mouse.accepted = true;
        }
        onPositionChanged: mouse => {
            if (list.contentWidth < list.width) {
                list.contentX = 0;
                return;
            }
            if (!dragging) {
                if (Math.abs(mouse.x - pressX) <= 4)
                    return;
                dragging = true;
            }
            const now = Date.now();
            const dx = lastX - mouse.x;
            velocity = dx / Math.max((now - lastTime) / 1000, 0.001);
            const offset = Math.max(0, Math.min(list.contentX + dx, list.contentWidth - list.width));
            if (offset !== list.contentX)
                list.contentX = offset;
            lastX = mouse.x;
            lastTime = now;
        }
        onReleased: mouse => {
            if (dragging)
                list.flick(-velocity, 0);
            dragging = false;
            mouse.accepted = true;
        }
    }

    // Footer: each meter's totals.
    Rectangle {
        id: footerBand

        objectName: "metersFooterBand"
        x: -list.contentX
        anchors.bottom: parent.bottom
        width: table.tableWidth
        height: 48
        color: table.headerColor
        visible: table.count !== 0

        Rectangle {
            x: table.timeColumnWidth
            width: parent.width - x
            height: table.hairline
            color: table.headerBorderColor
        }
        FluidControls.TitleLabel {
            objectName: "footerTitle"
            width: table.timeColumnWidth
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Итого")
        }
        Repeater {
            model: tableModel.footer

            Row {
                id: footerGroup

                required property int index
                required property var modelData

                objectName: "meterFooter"
                x: table.timeColumnWidth + index * table.groupWidth

                Repeater {
                    model: [footerGroup.modelData?.p0 ?? 0, footerGroup.modelData?.p1 ?? 0,
                        footerGroup.modelData?.p2 ?? 0, footerGroup.modelData?.sum ?? 0]

                    FluidControls.TitleLabel {
                        required property int index
                        required property var modelData

                        objectName: "footerCell"
                        width: table.cellWidth
                        height: 48
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.weight: index === 3 ? Font.Bold : Font.Medium
                        text: String(table.roundData(modelData))
                    }
                }
            }
        }
    }

    // Hairlines down both sides of the table, from the header band to the footer.
    Rectangle {
        x: -list.contentX
        width: table.hairline
        height: parent.height
        color: table.headerBorderColor
        visible: table.count !== 0
    }
    Rectangle {
        x: -list.contentX + table.tableWidth - width
        width: table.hairline
        height: parent.height
        color: table.headerBorderColor
        visible: table.count !== 0
    }

    ScrollBar {
        id: horizontalBar

        orientation: Qt.Horizontal
        parent: table
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 8
        z: 2
        policy: ScrollBar.AsNeeded
    }

    BusyIndicator {
        id: busyIndicator

        objectName: "metersBusy"
        anchors.centerIn: parent
        width: 72
        height: 72
        running: visible
        visible: tableModel.provider.loading
    }

    FluidControls.Placeholder {
        id: placeholder

        objectName: "metersTablePlaceholder"
        anchors.fill: parent
        visible: table.count === 0
        enabled: false
        icon.source: "qrc:/icons/tarvik/counter.svg"
        text: qsTr("В системе отсутствуют электросчетчики")
    }

    // A query that failed leaves the table empty: the reason says it is no empty period.
    FluidControls.Placeholder {
        id: failurePlaceholder

        objectName: "metersTableFailure"
        anchors.fill: parent
        visible: table.count > 0 && !tableModel.provider.loading
                 && tableModel.provider.failure !== ""
        enabled: false
        icon.source: "qrc:/icons/tarvik/counter.svg"
        text: qsTr("Показания счетчиков не получены: %1").arg(tableModel.provider.failure)
    }
}
