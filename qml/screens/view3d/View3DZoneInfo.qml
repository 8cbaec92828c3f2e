import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import VuraroduRozovedo as EM

// The zones the current camera point looks at, with each one's state in a line, over the 3D
// scene, and any zone picked in the scene besides them: a model drawn without a label would
// otherwise leave the operator guessing which zone the brightness sheet controls. A click on a
// row asks the screen to toggle that zone's selection; the panel holds no selection of its
// own. It folds down to its header.
Item {
    id: root

    property string partUid: ""
    property var selectedZones: []
    property var selectedZonesUids: new Set()
    property var cameraZones: []
    property color backgroundColor: "#ff313c43"
    property bool collapsed: false
    readonly property alias count: zonesModel.count
    readonly property alias list: zoneList
    readonly property alias selectionButton: selectionButton
    readonly property alias collapseButton: collapseButton
    readonly property alias container: container
    readonly property bool lightHost: parent ? parent.Material.theme === Material.Light : true

    signal zoneClicked(string uid)
    signal deselectAllClicked()
    signal selectAllClicked()

    // The point's zones, then the picked ones it does not name.
    readonly property var listedZones: {
        const listed = (cameraZones || []).map(uid => String(uid))
        const named = new Set(listed)
        for (let i = 0; i < selectedZones.length; ++i) {
            const uid = String(selectedZones[i].uid)
            if (!named.has(uid)) {
                named.add(uid)
                listed.push(uid)
            }
        }
        return listed
    }

    onSelectedZonesChanged: {
        const uids = new Set()
        for (let i = 0; i < selectedZones.length; ++i)
            uids.add(selectedZones[i].uid)
        selectedZonesUids = uids
    }

    Material.theme: Material.Dark

    SortFilterProxyModel {
        id: zonesModel
        sourceModel: zonesListModel
        filters: [
            ValueSetFilter {
                roleName: "uid"
                values: root.listedZones
            },
            ValueFilter {
                roleName: "partUid"
                value: root.partUid
            }
        ]
        sorters: RoleSorter { roleName: "sort" }
    }

    Rectangle {
        id: background
        x: container.x
        y: 0
        width: container.width
        height: container.height + container.anchors.topMargin
        radius: EM.MaterialStyle.MediumScale
        color: root.backgroundColor
        opacity: 0.5
        layer.enabled: true
        layer.effect: ElevationEffect {
            elevation: 1
        }
    }

    // Takes the wheel over the panel, so that it never zooms the scene beneath.
    MouseArea {
        anchors.fill: background
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Item {
        id: container
        objectName: "view3DZoneInfoContainer"

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.topMargin: 0
        anchors.bottomMargin: 0
        width: root.width
        height: header.height + zoneList.height
        clip: true

        FluidControls.Subheader {
            id: header
            width: parent.width
            text: qsTr("Зоны")
            rightPadding: buttonsRow.width

            Row {
                id: buttonsRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter

                Controls.ToolButton {
                    id: selectionButton
                    objectName: "view3DZoneSelectionButton"

                    readonly property bool hasSelection: root.selectedZones.length > 0

                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    display: Controls.AbstractButton.IconOnly
                    text: hasSelection ? qsTr("Снять выделение") : qsTr("Выделить все")
                    icon.source: hasSelection ? "qrc:/icons/content/deselect.svg"
                                              : FluidControls.Utils.iconUrl("content/select_all")
                    icon.color: Material.iconColor
                    Controls.ToolTip.text: text
                    Controls.ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
                    Controls.ToolTip.visible: Qt.styleHints.useHoverEffects ? hovered : pressed
                    onClicked: {
                        if (hasSelection)
                            root.deselectAllClicked()
                        else
                            root.selectAllClicked()
                    }
                }
                Controls.ToolButton {
                    id: collapseButton
                    objectName: "view3DZoneCollapseButton"

                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    display: Controls.AbstractButton.IconOnly
                    text: root.collapsed ? qsTr("Развернуть") : qsTr("Свернуть")
                    icon.source: FluidControls.Utils.iconUrl(root.collapsed ? "navigation/chevron_right"
                                                                            : "hardware/keyboard_arrow_up")
                    icon.color: Material.iconColor
                    Controls.ToolTip.text: text
                    Controls.ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
                    Controls.ToolTip.visible: Qt.styleHints.useHoverEffects ? hovered : pressed
                    onClicked: root.collapsed = !root.collapsed
                }
            }
        }

        ListView {
            id: zoneList
            objectName: "view3DZoneList"

            anchors.top: header.bottom
            width: parent.width
            height: Math.min(contentHeight, root.height - container.anchors.topMargin - header.height)
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            model: zonesModel
            Controls.ScrollBar.vertical: Controls.ScrollBar {
                width: 6
            }

            delegate: FluidControls.ListItem {
                id: row

                required property var model
                required property int index

                objectName: "view3DZoneRow_" + model.uid
                width: ListView.view.width
                text: model.name
                // A zone with nothing to switch has no power to tell: only a text of its own.
                readonly property bool switchless: model.hasPower === false
                readonly property string stateText: switchless && model.statusText === model.power + "%"
                                                    ? "" : model.statusText
                subText: model.manual && stateText !== "" ? qsTr("Ручной режим") + ": " + stateText
                                                          : model.manual ? qsTr("Ручной режим") : stateText
                highlighted: root.selectedZonesUids.has(model.uid)
                EM.MaterialStyle.roundedScale: EM.MaterialStyle.MediumScale
                rightItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24

                    Rectangle {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        radius: 4
                        color: "white"
                        layer.enabled: true
                        opacity: row.highlighted ? 1 : 0
                        visible: opacity > 0

                        Behavior on opacity {
                            NumberAnimation { duration: 100 }
                        }

                        FluidControls.Icon {
                            anchors.centerIn: parent
                            source: FluidControls.Utils.iconUrl("toggle/check_box")
                            color: root.lightHost ? root.parent.Material.accent
                                                  : root.Material.switchCheckedHandleColor
                        }
                    }
                }
                onClicked: root.zoneClicked(model.uid)
            }
        }
    }

    states: State {
        name: "collapsed"
        when: root.collapsed
        PropertyChanges {
            target: zoneList
            height: 0
        }
        PropertyChanges {
            target: container
            width: 196
        }
    }

    transitions: Transition {
        NumberAnimation {
            properties: "height,width"
            duration: 200
            easing.type: Easing.Linear
        }
    }
}
