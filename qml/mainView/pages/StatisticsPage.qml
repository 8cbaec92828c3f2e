import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo 1.0 as EM
import statistics 1.0
import controls 1.0
import mainView 1.0
import statistics 1.0 as Statistics

// The statistics screens under six tabs, with one period row above the screens that need a
// period (it lives as long as the page, so the period carries over between screens) and the
// refresh and export actions of the screen shown. Each screen starts afresh on every visit.
FluidControls.Page {
    id: root

    property alias currentTabIndex: statisticsTabs.currentIndex
    readonly property alias timeRow: timeFilter
    readonly property bool narrow: Controls.ApplicationWindow.window?.mobileAspect ?? false
    // The screen shown; null until it is made.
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
                    id: tabButton

                    required property string modelData
                    required property int index
                    // The six names do not fit the narrow window on one line each: there each
                    // breaks between its words and is as wide as its longest word.
                    readonly property bool compact: root.narrow
                    readonly property real longestWord: {
                        const upper = font.capitalization === Font.AllUppercase
                        let widest = 0
                        for (const word of modelData.split(" "))
                            widest = Math.max(widest, wordMetrics.advanceWidth(upper ? word.toUpperCase()
                                                                                      : word))
                        return Math.ceil(widest) + 1
                    }

                    objectName: "statisticsTab_" + index
                    text: modelData
                    width: compact ? longestWord + leftPadding + rightPadding : Math.max(implicitWidth, 96)
                    leftPadding: compact ? 8 : 12
                    rightPadding: compact ? 8 : 12
                    topPadding: compact ? 4 : 12
                    bottomPadding: compact ? 4 : 12
                    contentItem: Text {
                        text: tabButton.text
                        font: tabButton.font
                        color: !tabButton.enabled ? tabButton.Material.hintTextColor
                             : tabButton.down || tabButton.checked ? tabButton.Material.accentColor
                             : tabButton.Material.foreground
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: tabButton.compact ? Text.WordWrap : Text.NoWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }

                    FontMetrics {
                        id: wordMetrics
                        font: tabButton.font
                    }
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
                objectName: "statisticsOverviewScreen"

                Statistics.Overview {
                    timeRow: timeFilter
                }
            }
        }
        Component {
            ScreenLoader {
                objectName: "statisticsMetersScreen"

                Statistics.Meters {
                    timeRow: timeFilter
                }
            }
        }
        Component {
            ScreenLoader {
                objectName: "statisticsDevicesScreen"

                Statistics.Devices {
                    timeRow: timeFilter
                }
            }
        }
        Component {
            ScreenLoader {
                objectName: "statisticsPowerOnStatisticsScreen"

                Statistics.PowerOnStatistics {}
            }
        }
        Component {
            ScreenLoader {
                objectName: "statisticsDeviceFaultsScreen"

                Statistics.DeviceFaults {
                    timeRow: timeFilter
                }
            }
        }
        Component {
            ScreenLoader {
                objectName: "statisticsJournalScreen"

                Statistics.Journal {
                    timeRow: timeFilter
                }
            }
        }
    }
}
