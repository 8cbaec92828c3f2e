import QtQuick
import VuraroduRozovedo as EM
import radio 1.0

// The transmit duty cycle of a gateway. A stored value that no row has leaves the selection
// where it was (the first row on a fresh menu), so accepting a form then stores that row.
EM.MenuField {
    id: menu

    property var initialDutyCycle: DutyCycle.Duty50
    readonly property int selectedDutyCycle: selectedIndex >= 0 && selectedIndex < dutyCycleModel.length
                                             ? dutyCycleModel[selectedIndex].value : DutyCycle.Duty50
    readonly property var dutyCycleModel: [
        {"text": "100%", "value": DutyCycle.Duty100},
        {"text": "50%", "value": DutyCycle.Duty50},
        {"text": "33%", "value": DutyCycle.Duty33},
        {"text": "25%", "value": DutyCycle.Duty25},
        {"text": "10%", "value": DutyCycle.Duty10},
        {"text": "1%", "value": DutyCycle.Duty1}
    ]

    function applyInitial() {
        for (let i = 0; i < dutyCycleModel.length; ++i) {
            if (dutyCycleModel[i].value === Number(initialDutyCycle)) {
                selectedIndex = i;
                return;
            }
        }
    }

    // Shows the value, as a stored one would; the same value shown again picks its row anew.
    function show(value) {
        initialDutyCycle = value;
        applyInitial();
    }

    label: qsTr("Рабочий цикл")
    textRole: "text"
    model: dutyCycleModel
    selectedIndex: 0

    onInitialDutyCycleChanged: applyInitial()
    Component.onCompleted: applyInitial()
}
