import QtQuick
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import controls
import FrontendSettings 1.0

// Switching the display off when nobody works at the terminal, after whole minutes of idling
// (1 to 24 hours); stored in milliseconds.
Column {
    id: root
    EditorRegistry.editor: "client display"

    readonly property int minutes: Math.round(intervalBox.value)
    readonly property int storedMinutes: Math.max(1, Math.min(24 * 60,
                                                             Math.floor(FrontendSettings.screenPoweroffInterval / 60000)))
    readonly property bool hasUnsavedEdits: poweroffBox.checked !== FrontendSettings.useScreenPoweroff
                                            || minutes !== storedMinutes || intervalBox.hasError

    // False, saving nothing, while the minutes are marked: a number past the limits is kept
    // as typed, never put at the limit.
    function onSave() {
        if (intervalBox.hasError)
            return false
        FrontendSettings.useScreenPoweroff = poweroffBox.checked
        FrontendSettings.screenPoweroffInterval = minutes * 60000
    }

    spacing: 16

    EM.CheckBox {
        id: poweroffBox

        objectName: "clientScreenPoweroff"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("Выключать дисплей при неактивности")
        subText: qsTr("Дисплей отключается в случае отсутствия активности от пользователя для экономии ресурса дисплея.")
        checked: FrontendSettings.useScreenPoweroff
    }

    EM.Spinbox {
        id: intervalBox

        objectName: "clientScreenPoweroffInterval"
        x: FluidControls.Units.smallSpacing * 2
        width: parent.width - 2 * x
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Время неактивности до отключения, минуты")
        inputMethodHints: Qt.ImhDigitsOnly
        minimumValue: 1
        maximumValue: 24 * 60
        value: root.storedMinutes
    }
}
