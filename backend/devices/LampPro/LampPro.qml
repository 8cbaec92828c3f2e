import QtQml 2.15
import tarvik.backend 1.0

// A dimmable lamp with a built-in energy meter on a radio or RS-485 gateway. Like the
// plain lamp it forwards each new level; it also publishes the meter readings the
// gateway polls and records them with the level. The gateway reports a reading as
// "i", "u", "p", "e", "f" in that order, so a change of frequency closes a reading.
EndDevice {
    id: lamp

    deviceType: Device.Lamp

    function statisticsRecord() {
        return {
            "power": state.power,
            "i": state.current,
            "u": state.voltage,
            "p": state.powerW,
            "e": state.energy,
            "f": state.frequency
        }
    }

    persistentData: QtObject {
        property int x: 0
        property int y: 0
        property int repeatInterval: 15000
        property bool pollingEnabled: false
        // Tells the gateway to poll the lamp's meter.
        readonly property bool powerPollingEnabled: true
    }

    stateData: DeviceProperties {
        id: state

        property real power: 100
        property real current: 0
        property real voltage: 0
        property real powerW: 0
        property real energy: 0
        property real frequency: 0
        property int errors: 0
        property int rssidBm: 0

        onPowerChanged: {
            lamp.statistics.log(lamp.statisticsRecord())
            lamp.setLampPower(power)
        }
        onFrequencyChanged: lamp.statistics.log(lamp.statisticsRecord())

        Component.onCompleted: {
            lamp.logFault(lamp.suggestedFault, 0)
            lamp.statistics.log(lamp.statisticsRecord())
            lamp.setLampPower(power)
        }
    }

    onSuggestedFaultChanged: logFault(suggestedFault, 0)
    onNoResponseChanged: state.write("errors", noResponse ? state.errors + 1 : 0)
    onRssiChanged: state.write("rssidBm", rssi)
    onRouterChanged: setLampPower(state.power)
    onIncomingDataChanged: function(tag, value) {
        const properties = { "i": "current", "u": "voltage", "p": "powerW", "e": "energy",
                             "f": "frequency" }
        if (properties.hasOwnProperty(tag))
            state.write(properties[tag], value)
    }
}
