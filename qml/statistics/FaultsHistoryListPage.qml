import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// The fault records of one device as a list, oldest first, each row tinted with the colour of
// its fault kind. It shows the records it was opened with and requests nothing.
FluidControls.Page {
    id: page

    required property var model

    // The back action of the main window's pages, as the meter graph's page has it: without
    // it the bar offered no way back to the tab. Loaded by URL, as the main view's module
    // builds on this one.
    Loader {
        Component.onCompleted: setSource("qrc:/qt/qml/mainView/TarvikSidebarActions.qml", { "page": page })
    }

    ListView {
        id: flickable

        objectName: "faultsHistoryList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        model: page.model

        delegate: FluidControls.ListItem {
            id: delegateRoot

            required property var modelData
            readonly property color tint: DeviceFaultColors.color(modelData.faultCode,
                                                                  page.Material.theme)

            width: ListView.view.width
            showDivider: true
            text: deviceFaultsProvider.faultCodes[modelData.faultCode] ?? ""
            valueText: Qt.formatDateTime(modelData.time, "yyyy-MM-dd HH:mm:ss")
            background: Rectangle {
                color: Qt.rgba(delegateRoot.tint.r, delegateRoot.tint.g, delegateRoot.tint.b, 0.1)

                FluidControls.ThinDivider {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                }
            }
        }
    }

    ScrollBar {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 8
        orientation: Qt.Vertical
        policy: flickable.contentHeight > flickable.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        size: flickable.visibleArea.heightRatio
        position: flickable.visibleArea.yPosition
        onPositionChanged: {
            if (pressed)
                flickable.contentY = position * flickable.contentHeight
        }
    }

    EM.HardMouseScroll {
        anchors.fill: flickable
        flickable: flickable
    }

    FluidControls.Placeholder {
        objectName: "faultsHistoryPlaceholder"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: implicitHeight
        visible: !page.model || page.model.length === 0
        text: qsTr("В у данного устройства нет информации о сбоях")
        icon.source: FluidControls.Utils.iconUrl("action/done_all")
    }
}
