import QtQml 2.15
import tarvik.backend 1.0

// A lamp for the tests: follows its gateway's power reports into its state, counts
// missed replies, reports its suggested fault and sends its power again whenever it is
// attached anew.
EndDevice {
    id: lamp

    deviceType: Device.Lamp

    persistentData: QtObject {
        property string name: ""
        property int repeatInterval: 15000
    }

    stateData: DeviceProperties {
        property real power: 0
        property int errors: 0
    }

    functions: QtObject {
        function blink(parameters) {
            lamp.stateData.write("power", parameters.level)
        }
    }

    onIncomingDataChanged: function(tag, data) {
        if (tag === "power")
            stateData.power = data
    }
    onNoResponseChanged: stateData.errors = noResponse ? stateData.errors + 1 : 0
    onSuggestedFaultChanged: logFault(suggestedFault, 0)
    onRouterChanged: setLampPower(stateData.power)
}
