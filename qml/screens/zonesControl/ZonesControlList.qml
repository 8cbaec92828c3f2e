import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import ModelToArrayAdapter 1.0
import ActionSequenceBuilder 1.0
import ActionWrapper 1.0
import VuraroduRozovedo as EM
import controls 1.0
import Backend 1.0

// The zones of one plan part, one row each, for driving the lights zone by zone: a switch for
// automatic mode and a brightness slider or the zone's property controls. The header's bar
// acts on every listed zone at once. Rows show what the server publishes.
ListView {
    id: root

    property string partUid: ""
    // Read again whenever the part's row changes.
    readonly property var part: {
        partObserver.item
        return shopPartsListModel.getByUid(partUid)
    }
    readonly property bool narrow: {
        const window = Controls.ApplicationWindow.window
        return window && window.mobileAspect !== undefined ? window.mobileAspect : false
    }
    readonly property alias zonesProxyModel: zonesProxyModel
    readonly property alias zonesArray: zonesArray
    // The mass control of the header.
    readonly property var brControl: headerItem ? headerItem.massControl : null

    function runFor(builder, wrapper, zoneUid) {
        wrapper.zones = [zoneUid]
        shopController.runActionSequence(builder.toSequence())
    }

    function setAuto(zoneUid, automatic) {
        if (automatic)
            runFor(setAutoSequence, autoWrapper, zoneUid)
        else
            runFor(setManualSequence, manualWrapper, zoneUid)
    }

    // Only a release at another power than the zone's sends.
    function releaseSlider(zoneUid, sliderValue, power) {
        const value = Math.round(sliderValue)
        if (value === Math.round(power))
            return
        powerWrapper.params = { "power": value }
        runFor(setPowerSequence, powerWrapper, zoneUid)
    }

    boundsBehavior: Flickable.StopAtBounds
    clip: true
    model: zonesProxyModel
    delegate: narrow ? narrowDelegate : wideDelegate

    Controls.ScrollBar.vertical: Controls.ScrollBar {
        width: 8
    }

    EM.ModelItemObserver {
        id: partObserver
        sourceModel: shopPartsListModel
        followRoleName: "uid"
        followValue: root.partUid
        roles: ["name"]
    }

    SortFilterProxyModel {
        id: zonesProxyModel
        sourceModel: zonesListModel
        sortRoleName: "sort"
        sortCaseSensitivity: Qt.CaseInsensitive
        filters: ValueFilter {
            roleName: "partUid"
            value: root.partUid
            enabled: root.partUid !== ""
        }
    }

    ModelToArrayAdapter {
        id: zonesArray
        model: zonesProxyModel
        roles: ["uid", "manual"]
    }

    ActionSequenceBuilder {
        id: setPowerSequence
        ActionWrapper {
            id: powerWrapper
            action: setPowerSequence.getStandardAction(ActionSequenceBuilder.SetPower)
        }
    }
    ActionSequenceBuilder {
        id: setManualSequence
        ActionWrapper {
            id: manualWrapper
            action: setManualSequence.getStandardAction(ActionSequenceBuilder.SetManualMode)
            params: ({})
        }
    }
    ActionSequenceBuilder {
        id: setAutoSequence
        ActionWrapper {
            id: autoWrapper
            action: setAutoSequence.getStandardAction(ActionSequenceBuilder.SetAutoMode)
            params: ({})
        }
    }

    header: GridLayout {
        id: header

        readonly property alias massControl: brControl

        x: 16
        width: root.width - 32
        rowSpacing: 0
        columnSpacing: 0
        columns: brControl.small ? 1 : 2

        FluidControls.SubheadingLabel {
            objectName: "partName"
            Layout.preferredWidth: 200
            Layout.fillWidth: brControl.small
            Layout.preferredHeight: 60
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: brControl.small ? Text.AlignHCenter : Text.AlignLeft
            elide: Text.ElideRight
            text: root.part && root.part.name ? root.part.name : ""
        }

        BrightnessControl {
            id: brControl
            objectName: "massControl"

            Layout.fillWidth: true
            // Over no zone the bar would drive nothing: a part without zones, or none that the
            // account may see, says so instead.
            visible: root.count > 0
            // A part without zones leaves the bar without zones rather than on those of the
            // part shown before.
            selectedZones: zonesArray.array
            manual: true
            showing: true
            small: root.narrow
            Material.background: header.Material.background
            Material.elevation: 0
            Component.onCompleted: modeLabel.text = qsTr("Массовое управление")
            onSelectedZonesChanged: {
                if (selectedZones.length === 0)
                    lastSelectedZones = []
            }
        }

        FluidControls.BodyLabel {
            objectName: "noZonesLabel"

            Layout.fillWidth: true
            Layout.preferredHeight: 60
            visible: root.count === 0 && root.partUid !== ""
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: brControl.small ? Text.AlignHCenter : Text.AlignLeft
            wrapMode: Text.Wrap
            color: Material.secondaryTextColor
            text: Backend.userGroup === "admin" ? qsTr("На этом объекте нет зон")
                                                : qsTr("На этом объекте нет зон, доступных вам")
        }

        Item {
            implicitWidth: 1
            implicitHeight: 16
        }
    }

    Component {
        id: wideDelegate
        WideDelegate {
            list: root
        }
    }

    Component {
        id: narrowDelegate
        NarrowDelegate {
            list: root
        }
    }
}
