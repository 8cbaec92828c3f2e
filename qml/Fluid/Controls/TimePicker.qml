import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A time picker: the chosen time in a header, hours, minutes and seconds each selectable by a
// click when allowed by selectableModes, over the clock face of the part being chosen. Picking
// a part on the face moves on to the next selectable part.
Control {
    id: picker

    enum Orientation { Landscape, Portrait }

    property int orientation: TimePicker.Landscape
    property bool prefer24Hour: true
    property date selectedTime: new Date()
    property var selectableModes: [TimeSelector.Hour, TimeSelector.Minute, TimeSelector.Second]
    readonly property alias selector: selector
    readonly property alias currentMode: selector.mode

    function modeSelectable(mode) {
        return selectableModes && selectableModes.indexOf(mode) >= 0;
    }

    function setMode(mode) {
        if (modeSelectable(mode))
            selector.mode = mode;
    }

    // Copies the selector's values into selectedTime, keeping its date and milliseconds.
    function updateTime() {
        const time = new Date(selectedTime.getTime());
        time.setHours(selector.hours, selector.minutes, selector.seconds);
        selectedTime = time;
    }

    function firstMode() {
        for (const mode of [TimeSelector.Hour, TimeSelector.Minute, TimeSelector.Second]) {
            if (modeSelectable(mode))
                return mode;
        }
        return TimeSelector.None;
    }

    onSelectableModesChanged: selector.mode = firstMode()
    onSelectedTimeChanged: {
        selector.hours = selectedTime.getHours();
        selector.minutes = selectedTime.getMinutes();
        selector.seconds = selectedTime.getSeconds();
    }

    padding: 0
    implicitWidth: orientation === TimePicker.Portrait ? 320 : 520
    implicitHeight: orientation === TimePicker.Portrait ? header.implicitHeight + 288
                                                        : 320

    contentItem: GridLayout {
        columns: picker.orientation === TimePicker.Portrait ? 1 : 2
        rowSpacing: 0
        columnSpacing: 0

        Rectangle {
            id: header

            implicitHeight: 96
            Layout.fillWidth: picker.orientation === TimePicker.Portrait
            Layout.fillHeight: picker.orientation !== TimePicker.Portrait
            Layout.preferredWidth: 200
            color: picker.Material.primaryColor

            Row {
                anchors.centerIn: parent

                Repeater {
                    model: [TimeSelector.Hour, TimeSelector.Minute, TimeSelector.Second]

                    Row {
                        readonly property int partMode: modelData

                        Label {
                            visible: index > 0
                            text: ":"
                            font.pixelSize: 40
                            color: "white"
                            opacity: 0.7
                        }
                        Label {
                            objectName: "timePart" + partMode
                            text: {
                                const value = partMode === TimeSelector.Hour ? selector.hours
                                            : partMode === TimeSelector.Minute ? selector.minutes
                                            : selector.seconds;
                                return (value < 10 ? "0" : "") + value;
                            }
                            font.pixelSize: 40
                            color: "white"
                            enabled: picker.modeSelectable(partMode)
                            opacity: selector.mode === partMode ? 1 : enabled ? 0.7 : 0.38

                            MouseArea {
                                anchors.fill: parent
                                enabled: parent.enabled
                                onClicked: picker.setMode(partMode)
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            implicitWidth: 320
            implicitHeight: 288
            color: picker.Material.theme === Material.Dark ? "#424242" : "white"
            Layout.fillWidth: true
            Layout.fillHeight: true

            TimeSelector {
                id: selector

                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height) - 32
                height: width
                prefer24Hour: picker.prefer24Hour
                mode: picker.firstMode()
                onValuePicked: (mode, value) => {
                    picker.updateTime();
                    const order = [TimeSelector.Hour, TimeSelector.Minute, TimeSelector.Second];
                    for (let i = order.indexOf(mode) + 1; i < order.length; ++i) {
                        if (picker.modeSelectable(order[i])) {
                            selector.mode = order[i];
                            break;
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: {
        selector.hours = selectedTime.getHours();
        selector.minutes = selectedTime.getMinutes();
        selector.seconds = selectedTime.getSeconds();
    }
}
