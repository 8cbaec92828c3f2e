import QtQml 2.15
import tarvik.backend 1.0

// A lamp (DALI control gear) behind the DALI gateway. Forwards each new level, hands its
// fade and level bounds to the gateway through its stored settings and flashes the lamp
// three times on request. The level is sent once the lamp is bound to its gateway.
EndDevice {
    id: lamp

    deviceType: Device.Lamp

    persistentData: QtObject {
        id: data

        property int fadeSpeed: 7
        property int minLevel: 0
        property int maxLevel: 254
    }

    stateData: DeviceProperties {
        id: state

        property real power: 100
        property int errors: 0

        // Recorded like the radio lamps' level, so zone statistics include DALI lamps.
        onPowerChanged: {
            lamp.statistics.log({ "power": power })
            lamp.setLampPower(power)
        }

        Component.onCompleted: lamp.logFault(lamp.suggestedFault, 0)
    }

    functions: QtObject {
        function blink(parameters) {
            blinkTimer.on = state.power > 20
            blinkTimer.count = 0
            blinkTimer.start()
        }
    }

    // Six steps drive the lamp to the opposite extreme and back three times; the seventh
    // restores the requested level. Each step waits for the lamp's fade to finish.
    property Timer blinkTimer: Timer {
        id: blinkTimer

        property bool on: false
        property int count: 0

        interval: Math.max(data.fadeSpeed * 1000, 1000)
        repeat: true
        running: false
        triggeredOnStart: true

        onTriggered: {
            if (count < 6) {
                on = !on
                lamp.setLampPower(on ? 100 : 0)
                count += 1
            } else {
                count = 0
                lamp.setLampPower(state.power)
                stop()
            }
        }
    }

    onSuggestedFaultChanged: logFault(suggestedFault, 0)
    onNoResponseChanged: state.write("errors", noResponse ? state.errors + 1 : 0)
    onRouterChanged: setLampPower(state.power)
}
