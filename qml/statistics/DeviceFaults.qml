import QtQuick
import QtQuick.Controls

// The device faults tab: the faults devices have now, or the history of fault states of one
// zone's devices over the page's range. Each view is made anew when chosen, so neither keeps
// a zone, a search or a scroll position from an earlier visit.
Pane {
    id: tab

    property var timeRow: null
    readonly property alias loader: loader

    topPadding: 0
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0

    Flow {
        id: selectorColumn

        objectName: "selectorColumn"
        x: 16
        width: parent.width - 32

        RadioButton {
            id: currentFaultsRadiobutton

            objectName: "currentFaultsRadiobutton"
            text: qsTr("Текущие оповещения")
            autoExclusive: true
            checked: true
            onCheckedChanged: {
                if (checked)
                    loader.setSource(Qt.resolvedUrl("DeviceFaultsCurrent.qml"));
                else
                    loader.setSource(Qt.resolvedUrl("DeviceFaultsHistory.qml"),
                                     {"timeRow": tab.timeRow});
            }
        }
        RadioButton {
            objectName: "historyFaultsRadiobutton"
            text: qsTr("История оповещений")
            autoExclusive: true
        }
    }

    Loader {
        id: loader

        objectName: "faultsViewLoader"
        anchors.top: selectorColumn.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        source: Qt.resolvedUrl("DeviceFaultsCurrent.qml")
    }
}
