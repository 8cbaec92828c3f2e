import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls

// The card of a device of any other kind: every state value, then every parameter, that its
// type declares, the declaration's description beside the value in words.
DeviceDelegateTile {
    id: root
    objectName: "universalTile"

    readonly property var stateData: model.state
    readonly property var deviceData: model.data

    // A missing key gives no text; a value reads as its type calls it, in the reader's
    // language: a choice by its item, a boolean as yes or no, never "true" or an index.
    function fieldText(map, field) {
        if (!map || !map.hasOwnProperty(field.identificator))
            return ""
        return typeof deviceTypesListModel !== "undefined" && deviceTypesListModel
                ? deviceTypesListModel.valueText(field, map[field.identificator])
                : valueText(map[field.identificator])
    }

    iconBackground.visible: false
    // The list never draws over the header or outside the card.
    Component.onCompleted: flickable.parent.clip = true

    Flickable {
        id: flickable
        objectName: "universalList"

        anchors.fill: parent
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        boundsBehavior: Flickable.StopAtBounds
        // Clicks and press-and-hold belong to the card underneath.
        interactive: false
        contentWidth: width
        contentHeight: column.implicitHeight
        ScrollBar.vertical: scrollBar

        Column {
            id: column
            width: flickable.width
            spacing: 4
            clip: true

            Repeater {
                model: root.model.typeInfo && Array.isArray(root.model.typeInfo.state)
                       ? root.model.typeInfo.state : []

                Row {
                    required property var modelData

                    objectName: "stateRow"
                    width: column.width
                    spacing: 8

                    FluidControls.CaptionLabel {
                        objectName: "description"
                        width: parent.width / 2 - 4
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignTop
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        text: root.valueText(modelData.description)
                    }
                    FluidControls.CaptionLabel {
                        objectName: "value"
                        width: parent.width / 2 - 4
                        horizontalAlignment: Text.AlignRight
                        verticalAlignment: Text.AlignTop
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        text: root.fieldText(root.stateData, modelData)
                    }
                }
            }

            Repeater {
                model: root.model.typeInfo && Array.isArray(root.model.typeInfo.parameters)
                       ? root.model.typeInfo.parameters : []

                Row {
                    required property var modelData

                    objectName: "parameterRow"
                    width: column.width
                    spacing: 8

                    FluidControls.CaptionLabel {
                        objectName: "description"
                        width: parent.width / 2 - 4
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignTop
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        color: Material.secondaryTextColor
                        text: root.valueText(modelData.description)
                    }
                    FluidControls.CaptionLabel {
                        objectName: "value"
                        width: parent.width / 2 - 4
                        horizontalAlignment: Text.AlignRight
                        verticalAlignment: Text.AlignTop
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        color: Material.secondaryTextColor
                        text: root.fieldText(root.deviceData, modelData)
                    }
                }
            }
        }
    }

    ScrollBar {
        id: scrollBar
        objectName: "scrollBar"

        parent: flickable.parent
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 8
        policy: flickable.contentHeight > flickable.height ? ScrollBar.AlwaysOn
                                                           : ScrollBar.AlwaysOff
    }
}
