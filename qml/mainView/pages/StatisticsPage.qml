import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as Controls
import Fluid.Controls as FluidControls
import VuraroduRozovedo 1.0 as EM
import statistics 1.0
import controls 1.0
import mainView 1.0

// The statistics screens under six tabs, with one period row above the screens that need a
// period (it lives as long as the page, so the period carries over between screens) and the
// refresh and export actions of the screen shown. Each screen starts afresh on every visit.
FluidControls.Page {
    id: root

    property alias currentTabIndex: statisticsTabs.currentIndex
    readonly property alias timeRow: timeFilter
    // The screen shown; null while a placeholder stands for it.
    readonly property var currentScreen: stack.currentItem ? stack.currentItem.screen : null

    title: qsTr("Статистика")
    contentHeight: parent ? parent.height : implicitHeight
    actions: actionsAdapter.actions

    onCurrentScreenChanged: {
        if (currentScreen && typeof currentScreen.refresh === "function")
            currentScreen.refresh()
    }

    appBar.customContent: RowLayout {
        anchors.fill: parent
        spacing: 16

        ConnectionDisplayButton {
            text: connectionsListModel.currentConnectionName !== ""
                  ? connectionsListModel.currentConnectionName : qsTr("Подключения")
        }

        EM.TabBar {
            id: statisticsTabs
            objectName: "statisticsTabs"

            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            clip: true
            currentIndex: 0

            Component.onCompleted: {
                if (contentItem && contentItem.highlightMoveDuration !== undefined)
                    contentItem.highlightMoveDuration = 200
            }

            Repeater {
                model: [qsTr("Общая"), qsTr("Электроэнергия"), qsTr("Графики устройств"),
                    qsTr("Наработка устройств"), qsTr("Оповещения устройств"), qsTr("Журнал")]

                Controls.TabButton {
                    required property string modelData
                    required property int index

                    objectName: "statisticsTab_" + index
                    text: modelData
                    width: Math.max(implicitWidth, 96)
                }
            }
        }
    }

    TarvikSidebarActions {
        page: root
    }

    EM.ActionsVisibilityAdapter {
        id: actionsAdapter

        FluidControls.Action {
            objectName: "refreshAction"
            icon.name: "action/cached"
            text: qsTr("Обновить")
            visible: root.currentScreen !== null && typeof root.currentScreen.refresh === "function"
            onTriggered: timeFilter.refresh()
        }
        FluidControls.Action {
            objectName: "exportAction"
            icon.name: "content/save"
            toolTip: qsTr("Экспорт")
            visible: root.currentScreen !== null
                     && typeof root.currentScreen.exportToFile === "function"
            onTriggered: root.currentScreen.exportToFile()
        }
    }

    TimeRow {
        id: timeFilter
        objectName: "statisticsTimeRow"

        readonly property bool shown: statisticsTabs.currentIndex !== 0
                                      && statisticsTabs.currentIndex !== 3

        anchors.top: parent.top
        anchors.topMargin: shown ? 0 : -height
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
        leftPadding: 16
        visible: shown
        hourVisible: statisticsTabs.currentIndex !== 1
        comparisonVisible: statisticsTabs.currentIndex === 2
    }

    EM.SwipelikeView {
        id: stack
        objectName: "statisticsStack"

        anchors.top: timeFilter.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        z: 2
        interactive: false
        currentIndex: statisticsTabs.currentIndex

        Component {
            ScreenLoader {
                module: "statistics"
                type: "Overview"
                bindings: ({ "timeRow": function () { return timeFilter } })
            }
        }
        Component {
            ScreenLoader {
                module: "statistics"
                type: "Meters"
                bindings: ({ "timeRow": function () { return timeFilter } })
            }
        }
        Component {
            ScreenLoader {
                module: "statistics"
                type: "Devices"
                bindings: ({ "timeRow": function () { return timeFilter } })
            }
        }
        Component {
            ScreenLoader {
                module: "statistics"
                type: "PowerOnStatistics"
            }
        }
        Component {
            ScreenLoader {
                module: "statistics"
                type: "DeviceFaults"
                bindings: ({ "timeRow": function () { return timeFilter } })
            }
        }
        Component {
            ScreenLoader {
                module: "statistics"
                type: "Journal"
                bindings: ({ "timeRow": function () { return timeFilter } })
            }
        }
    }
}
