import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM

// The indicators the current camera point lists, as cards over the 3D scene: each shows the
// indicator's live text between the point's prefix and postfix. A hidden indicator (opacity
// 0) or one the model does not hold takes no room.
Item {
    id: root

    property var cameraIndicators: []
    property color backgroundColor: "#ff313c43"
    readonly property alias cards: cardsRepeater

    implicitHeight: column.implicitHeight
    height: implicitHeight
    Material.theme: Material.Dark

    // Takes the wheel over the cards, so that it never zooms the scene beneath.
    MouseArea {
        anchors.fill: column
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Column {
        id: column
        anchors.top: parent.top
        width: root.width
        spacing: 16

        Repeater {
            id: cardsRepeater
            model: root.cameraIndicators

            Item {
                id: card

                required property var modelData
                // The entry goes before its delegate while the list is replaced.
                readonly property var entry: modelData ?? {}
                readonly property var indicator: observer.item
                readonly property string text: indicator
                        ? (entry.prefix ?? "") + indicator.text + (entry.postfix ?? "") : ""

                objectName: "view3DIndicatorCard_" + (entry.uid ?? "")
                width: Math.min(row.implicitWidth + 32, root.width)
                height: row.implicitHeight + 32
                visible: !!indicator && indicator.opacity > 0

                EM.ModelItemObserver {
                    id: observer
                    sourceModel: indicatorsListModel
                    followRoleName: "uid"
                    followValue: card.entry.uid ?? ""
                    followItemAfterSort: true
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: root.backgroundColor
                    opacity: 0.5
                    layer.enabled: true
                    layer.effect: ElevationEffect {
                        elevation: 1
                    }
                }

                RowLayout {
                    id: row
                    anchors.centerIn: parent
                    width: card.width - 32
                    spacing: 8

                    FluidControls.Icon {
                        readonly property string iconName: !card.indicator ? ""
                                : (card.entry.icon ?? "") !== "" ? card.entry.icon
                                : card.indicator.icon ?? ""
                        Layout.alignment: Qt.AlignCenter
                        source: iconName !== "" ? FluidControls.Utils.iconUrl(iconName) : ""
                        visible: iconName !== ""
                    }
                    FluidControls.SubheadingLabel {
                        objectName: "view3DIndicatorText"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignCenter
                        lineHeight: 1
                        lineHeightMode: Text.ProportionalHeight
                        elide: Text.ElideRight
                        color: Material.primaryTextColor
                        text: card.text
                    }
                }
            }
        }
    }
}
