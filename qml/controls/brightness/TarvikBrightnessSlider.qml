import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import colors 1.0

// A 0 to 100 brightness slider whose filled part takes the colour of the brightness it stands
// at. It is not live: `value` changes only on release, while `currentValue` follows the
// handle for the figure a host shows beside it.
Controls.Slider {
    id: slider

    // The small epsilon keeps positions such as 0.29 (28.999… × 100) on their own step.
    readonly property int currentValue: Math.floor(visualPosition * 100 + 1e-6)
    readonly property color fillColor: Colors.brightnessToColor(currentValue)

    from: 0
    to: 100
    stepSize: 1
    snapMode: Controls.Slider.SnapAlways
    live: false
    implicitHeight: 24

    background: Item {
        x: slider.leftPadding
        y: slider.topPadding + (slider.availableHeight - height) / 2
        width: slider.availableWidth
        height: 10

        Rectangle {
            objectName: "sliderTrack"
            anchors.fill: parent
            radius: height / 2
            color: slider.enabled ? Qt.rgba(slider.Material.accent.r, slider.Material.accent.g,
                                            slider.Material.accent.b, 0.33)
                                  : slider.Material.sliderDisabledColor
        }

        Item {
            width: parent.width * slider.visualPosition
            height: parent.height
            clip: true

            Rectangle {
                objectName: "sliderFill"
                width: parent.parent.width
                height: parent.height
                radius: height / 2
                color: slider.enabled ? slider.fillColor
                                      : Qt.rgba(slider.fillColor.r, slider.fillColor.g,
                                                slider.fillColor.b, 0.12)

                Behavior on color {
                    ColorAnimation { duration: 200 }
                }
            }
        }
    }

    handle: Item {
        readonly property real side: slider.height - 2

        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - side)
        y: (slider.height - side) / 2
        width: side
        height: side

        Rectangle {
            objectName: "sliderHandle"
            anchors.fill: parent
            radius: width / 2
            color: slider.enabled ? slider.Material.accent : Colors.grey
            scale: slider.pressed ? 1.2 : 1.0

            Behavior on scale {
                NumberAnimation { duration: 150 }
            }
        }
    }
}
