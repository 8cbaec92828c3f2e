import QtQml 2.15
import tarvik.backend 1.0

// A dimmable lamp on a radio or RS-485 gateway. The gateway repeats the level, polls the
// lamp and maps the level to PWM from the stored settings; the component forwards each
// new level, counts missed replies and records faults and the level's statistics.
EndDevice {
    id: lamp

    deviceType: Device.Lamp

    persistentData: QtObject {
        property int x: 0
        property int y: 0
        property int repeatInterval: 15000
        property bool useSwitch: false
        property bool pollingEnabled: false
        // Tells the gateway that this lamp has no meter to poll.
        readonly property bool powerPollingEnabled: false
    }

    stateData: DeviceProperties {
        id: state

        property real power: 100
        property int errors: 0
        property int rssidBm: 0

        onPowerChanged: {
            lamp.statistics.log({ "power": power })
            lamp.setLampPower(power)
        }

        Component.onCompleted: {
            lamp.logFault(lamp.suggestedFault, 0)
            lamp.statistics.log({ "power": power })
            lamp.setLampPower(power)
        }
    }

    onSuggestedFaultChanged: logFault(suggestedFault, 0)
    onNoResponseChanged: state.write("errors", noResponse ? state.errors + 1 : 0)
    onRssiChanged: state.write("rssidBm", rssi)
    // A lamp that gets a gateway never waits for the next change of level.
    onRouterChanged: setLampPower(state.power)
}
