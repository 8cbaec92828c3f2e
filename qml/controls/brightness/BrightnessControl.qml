import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import ActionSequenceBuilder 1.0
import ActionWrapper 1.0
import colors 1.0

// The control bar of a set of zones: their mode with a button that switches it, six
// brightness buttons and the zones' property controls. Nothing changes here: mode and power
// go to the server as sequences run once, and the bar shows what the server publishes.
Controls.Pane {
    id: root

    required property var selectedZones
    // A host hiding the bar after the selection went still sees the zones last chosen.
    property var lastSelectedZones: []
    readonly property var zones: lastSelectedZones.map(zone => zone.uid)
    property bool manual: lastSelectedZones.some(zone => zone.manual === true)
    property bool showing: false
    property bool small: parent ? parent.width < 960 : false
    property int smallHeight: 72
    property int fullHeight: 86
    readonly property int rowHeight: small ? smallHeight : fullHeight
    readonly property alias modeButton: manualToggle
    readonly property alias modeLabel: modeHeader
    readonly property alias propertyControl: propertyControl
    readonly property bool darkWindow: {
        const window = Controls.ApplicationWindow.window
        return window !== null && window.contentItem !== null
                && window.contentItem.Material.theme === Material.Dark
    }

    signal deselectZones()

    function run(builder) {
        shopController.runActionSequence(builder.toSequence())
    }

    function setPower(power) {
        powerWrapper.params = { "power": power }
        run(setPowerSequence)
        deselectZones()
    }

    onSelectedZonesChanged: {
        if (selectedZones && selectedZones.length > 0)
            lastSelectedZones = selectedZones
    }
    Component.onCompleted: {
        if (selectedZones && selectedZones.length > 0)
            lastSelectedZones = selectedZones
    }

    topPadding: 4
    bottomPadding: 5
    leftPadding: 0
    rightPadding: 0
    implicitHeight: grid.implicitHeight + topPadding + bottomPadding
    Material.elevation: 2
    Material.background: "#313c43"
    clip: true

    ActionSequenceBuilder {
        id: setManualSequence
        ActionWrapper {
            action: setManualSequence.getStandardAction(ActionSequenceBuilder.SetManualMode)
            zones: root.zones
        }
    }
    ActionSequenceBuilder {
        id: setPowerSequence
        ActionWrapper {
            action: setPowerSequence.getStandardAction(ActionSequenceBuilder.SetManualMode)
            zones: root.zones
        }
        ActionWrapper {
            id: powerWrapper
            action: setPowerSequence.getStandardAction(ActionSequenceBuilder.SetPower)
            zones: root.zones
        }
    }
    ActionSequenceBuilder {
        id: setAutoSequence
        ActionWrapper {
            action: setAutoSequence.getStandardAction(ActionSequenceBuilder.SetAutoMode)
            zones: root.zones
        }
    }

    GridLayout {
        id: grid

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        rowSpacing: 8
        columnSpacing: 8
        columns: root.small ? 1 : 2

        Rectangle {
            id: modeCell
            objectName: "modeCell"

            Layout.preferredHeight: root.rowHeight
            Layout.preferredWidth: 196
            Layout.fillWidth: root.small
            Layout.alignment: Qt.AlignTop | Qt.AlignHCenter
            color: root.Material.background
            z: 2
            state: root.manual ? "manual" : ""

            FluidControls.BodyLabel {
                id: modeHeader
                objectName: "modeHeader"

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                level: 1
                color: Material.secondaryTextColor
                font.capitalization: Font.AllUppercase
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: root.manual ? qsTr("Ручной режим") : qsTr("Авто режим")
            }

            Controls.Button {
                id: manualToggle
                objectName: "modeButton"

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: modeHeader.bottom
                anchors.bottom: parent.bottom
                anchors.topMargin: 4
                topInset: 0
                highlighted: true
                font.capitalization: Font.AllUppercase
                Material.accent: root.darkWindow ? root.Material.switchCheckedHandleColor
                                                 : root.Material.accentColor
                EM.MaterialStyle.roundedScale: EM.MaterialStyle.MediumScale
                text: root.manual ? qsTr("В авто режим") : qsTr("В ручной режим")
                enabled: root.zones.length > 0
                onClicked: root.run(root.manual ? setAutoSequence : setManualSequence)
            }

            states: State {
                name: "manual"
                AnchorChanges {
                    target: manualToggle
                    anchors.top: modeCell.top
                    anchors.bottom: modeHeader.top
                }
                AnchorChanges {
                    target: modeHeader
                    anchors.top: undefined
                    anchors.bottom: modeCell.bottom
                }
                PropertyChanges {
                    target: manualToggle
                    anchors.topMargin: 0
                    anchors.bottomMargin: 4
                }
            }
            transitions: Transition {
                ParallelAnimation {
                    alwaysRunToEnd: true
                    AnchorAnimation { duration: 100 }
                    NumberAnimation { properties: "anchors.topMargin,anchors.bottomMargin"; duration: 100 }
                }
            }
        }

        Row {
            id: percentsRow
            objectName: "percentsRow"

            Layout.fillWidth: true
            Layout.preferredHeight: root.rowHeight
            visible: root.manual || propertyControl.count === 0
            spacing: 8

            Repeater {
                model: [0, 20, 40, 60, 80, 100]

                Controls.Button {
                    required property int modelData
                    // Read again when the theme changes.
                    readonly property color fill: {
                        Colors.theme
                        return Colors.brightnessToColor(modelData)
                    }

                    objectName: "percentButton" + modelData
                    width: (percentsRow.width - percentsRow.spacing * 5) / 6
                    height: root.rowHeight
                    topInset: 0
                    text: modelData + "%"
                    enabled: root.zones.length > 0
                    Material.background: fill
                    Material.theme: FluidControls.Color.isDarkColor(fill) ? Material.Dark : Material.Light
                    EM.MaterialStyle.roundedScale: EM.MaterialStyle.MediumScale
                    onClicked: root.setPower(modelData)
                }
            }
        }

        Item {
            id: propertyCell

            Layout.fillWidth: true
            Layout.preferredHeight: propertyControl.height
            implicitHeight: propertyControl.height
            visible: propertyControl.count > 0

            BrightnessPropertyControl {
                id: propertyControl
                objectName: "zonePropertyControl"

                width: parent.width
                zoneUids: root.zones
                manualMode: root.manual
                rowHeight: root.rowHeight
                height: {
                    const window = Controls.ApplicationWindow.window
                    if (!window)
                        return root.rowHeight
                    return Math.floor(Math.min(window.height / 3, implicitHeight))
                }
            }
        }
    }
}
