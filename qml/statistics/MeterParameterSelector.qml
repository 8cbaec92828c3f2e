import QtQuick
import QtQuick.Controls

// The quantity a meter graph shows, one of the meter chart's codes: "U" voltage, "I" current,
// "P" active power, "C" power factor.
Flow {
    id: selector

    property string type: "U"

    spacing: 8

    Repeater {
        model: [
            { "key": "U", "text": qsTr("Напряжение U") },
            { "key": "I", "text": qsTr("Сила тока I") },
            { "key": "P", "text": qsTr("Активная мощность P") },
            { "key": "C", "text": qsTr("cosφ") }
        ]

        RadioButton {
            required property var modelData

            objectName: "parameterButton_" + modelData.key
            text: modelData.text
            checked: selector.type === modelData.key
            onToggled: {
                if (checked)
                    selector.type = modelData.key;
            }
        }
    }
}
