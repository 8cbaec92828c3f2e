import QtQuick
import VuraroduRozovedo as EM

// The lamp PWM table of the server settings: the output byte for each brightness step. Edits
// stay in the hosting page's settings copy until onSave().
Column {
    id: page

    // The hosting page's copy of the server settings; replaced when the server publishes.
    property var backendSettings: ({})
    readonly property var steps: [
        {"key": "byteFor100Power", "percent": 100},
        {"key": "byteFor80Power", "percent": 80},
        {"key": "byteFor60Power", "percent": 60},
        {"key": "byteFor40Power", "percent": 40},
        {"key": "byteFor20Power", "percent": 20},
        {"key": "byteFor0Power", "percent": 0}
    ]

    // False while the connected server's record has not arrived: this page's copy is then
    // not that server's, and the controller refuses it.
    function onSave() {
        if (!settingsController.backendSettingsReceived)
            return false;
        settingsController.backendSettings = backendSettings;
        return true;
    }

    spacing: 16

    Repeater {
        model: page.steps

        EM.Spinbox {
            id: byteField

            required property var modelData

            objectName: "pwm " + modelData.key
            width: page.width
            label: qsTr("Байт для яркости %1%").arg(modelData.percent)
            minimumValue: 0
            maximumValue: 255
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            // A Binding element, not a plain binding: typing assigns the value, and a new copy
            // from the server must still replace it.
            Binding on value {
                value: page.backendSettings && page.backendSettings.pwm
                       && page.backendSettings.pwm[byteField.modelData.key] !== undefined
                       ? Number(page.backendSettings.pwm[byteField.modelData.key]) : 0
            }
            onValueChanged: {
                if (!page.backendSettings)
                    return;
                if (!page.backendSettings.pwm)
                    page.backendSettings.pwm = {};
                page.backendSettings.pwm[modelData.key] = value;
            }
        }
    }
}
