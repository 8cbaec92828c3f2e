import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import SystemLogProvider 1.0

// The server journal of the time filter's range, filtered by cause and text. It keeps itself
// at its newest entry and, while the range ends today, fetches again a poll interval after the
// last fetch was answered, as long as the user reads the end of the list; scrolled up, nothing
// disturbs the reading. A slow server is never asked again before it has answered.
ListView {
    id: logView

    property TimeRow timeFilter: null
    property SystemLogProvider systemLog: SystemLogProvider {
        from: logView.timeFilter ? logView.timeFilter.from : new Date(NaN)
        to: logView.timeFilter ? logView.timeFilter.to : new Date(NaN)
    }
    property bool canRefresh: true
    property bool showUserActions: true
    property bool showSystemActions: true
    property bool showScheduleActions: true
    property string searchFilter: ""
    property int pollInterval: 5000
    // Whether the range ends on the current day, read when the range or canRefresh changes and
    // on every poll: a view left open past midnight finds its day over and stops asking for it.
    readonly property bool rangeEndsToday: {
        pollTimer.ticks
        const end = timeFilter ? timeFilter.to : null
        const now = new Date()
        return canRefresh && end instanceof Date && end.getDate() === now.getDate()
                && end.getMonth() === now.getMonth() && end.getFullYear() === now.getFullYear()
    }
    // The view keeps fetching the journal (its range ends today); between a fetch and its
    // answer the poll's timer waits.
    readonly property bool polling: canRefresh && rangeEndsToday
    readonly property var shownCauses: {
        const causes = []
        if (showUserActions)
            causes.push(SystemLogProvider.User)
        if (showSystemActions)
            causes.push(SystemLogProvider.System)
        if (showScheduleActions)
            causes.push(SystemLogProvider.Schedule)
        return causes
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: SortFilterProxyModel {
        id: filteredLog

        sourceModel: logView.systemLog
        filters: AllOf {
            // An entry of a cause that is not shown, or of no known cause, never passes.
            ValueSetFilter {
                roleName: "cause"
                values: logView.shownCauses
            }
            // The cause takes part as its number, not as the word the entry shows.
            AnyOf {
                enabled: logView.searchFilter !== ""

                RegExpFilter {
                    roleName: "username"
                    pattern: logView.searchFilter
                    syntax: RegExpFilter.FixedString
                    caseSensitivity: Qt.CaseInsensitive
                }
                RegExpFilter {
                    roleName: "cause"
                    pattern: logView.searchFilter
                    syntax: RegExpFilter.FixedString
                    caseSensitivity: Qt.CaseInsensitive
                }
                RegExpFilter {
                    roleName: "action"
                    pattern: logView.searchFilter
                    syntax: RegExpFilter.FixedString
                    caseSensitivity: Qt.CaseInsensitive
                }
                RegExpFilter {
                    roleName: "timeString"
                    pattern: logView.searchFilter
                    syntax: RegExpFilter.FixedString
                    caseSensitivity: Qt.CaseInsensitive
                }
            }
        }
    }

    // Whether the view keeps to its newest entry: on each new count, and while the user has
    // not scrolled away from the end, also when the entries' heights settle after layout.
    property bool followEnd: true

    onCountChanged: {
        followEnd = true
        positionViewAtEnd()
    }
    onContentHeightChanged: {
        if (followEnd)
            positionViewAtEnd()
    }
    onMovementStarted: followEnd = false
    onMovementEnded: followEnd = atYEnd

    Component.onCompleted: {
        if (visible)
            systemLog.update()
    }

    Connections {
        target: logView.timeFilter
        function onDateChanged() {
            if (logView.canRefresh)
                logView.systemLog.update()
        }
    }

    Timer {
        id: pollTimer

        // Counts the polls, so the day is read again on each.
        property int ticks: 0

        interval: logView.pollInterval
        repeat: true
        // Counted from the answer of the fetch before: a read slower than the interval would
        // otherwise pile the next ones up behind it.
        running: logView.polling && !logView.systemLog.loading
        // The poll that finds the day over still fetches once: the range's last entries came
        // after the poll before.
        onTriggered: {
            ++ticks
            if (logView.canRefresh && logView.atYEnd)
                logView.systemLog.update()
        }
    }

    delegate: Pane {
        id: entry

        required property string timeString
        required property int cause
        required property string username
        required property string action

        width: ListView.view ? ListView.view.width : implicitWidth
        // The pane sizes itself to a single child only; it holds the column and the divider.
        implicitHeight: entryColumn.implicitHeight + topPadding + bottomPadding

        Column {
            id: entryColumn

            width: parent.width
            spacing: 8

            Row {
                width: parent.width
                spacing: 16

                Label {
                    id: timeLabel

                    text: entry.timeString
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignTop
                }
                Label {
                    width: parent.width - timeLabel.width - parent.spacing
                    text: entry.action
                    color: entry.Material.primaryTextColor
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignTop
                    wrapMode: Text.Wrap
                    maximumLineCount: 15
                    elide: Text.ElideRight
                }
            }
            FluidControls.CaptionLabel {
                width: parent.width
                text: entry.cause === SystemLogProvider.User ? qsTr("Пользователь: ") + entry.username
                      : entry.cause === SystemLogProvider.System ? qsTr("Система")
                      : entry.cause === SystemLogProvider.Schedule ? qsTr("Расписание") : ""
            }
        }

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: -entry.leftPadding
            anchors.rightMargin: -entry.rightPadding
            anchors.bottomMargin: -entry.bottomPadding
        }
    }

    ScrollBar.vertical: ScrollBar {
        width: 8
    }

    EM.HardMouseScroll {
        parent: logView
        anchors.fill: parent
        flickable: logView
    }

    // A journal that was not read is no empty period: the reason stands over the list until
    // an answer comes.
    FluidControls.Placeholder {
        objectName: "logFailure"
        parent: logView
        anchors.fill: parent
        visible: logView.systemLog.failure !== ""
        enabled: false
        icon.source: FluidControls.Utils.iconUrl("alert/error_outline")
        text: qsTr("Журнал не получен: %1").arg(logView.systemLog.failure)
    }
}
