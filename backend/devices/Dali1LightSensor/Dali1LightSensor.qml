import QtQml 2.15
import tarvik.backend 1.0

// A light sensor on a DALI bus, polled by the DALI gateway, which delivers lux. Can blink
// its indicator LED for ten seconds.
EndDevice {
    id: sensor

    deviceType: Device.LuxSensor

    persistentData: QtObject {
        property int x: 0
        property int y: 0
        property int pollingInterval: 1000
        property real multiplier: 0.001
    }

    stateData: DeviceProperties {
        id: state

        property int brightness: 0

        Component.onCompleted: sensor.logFault(sensor.suggestedFault, 0)
    }

    functions: QtObject {
        function blink(parameters) {
            ledTimer.count = 0
            ledTimer.start()
        }
    }

    property Timer ledTimer: Timer {
        id: ledTimer

        property bool on: false
        property int count: 0

        interval: 500
        repeat: true
        running: false
        triggeredOnStart: true

        onTriggered: {
            if (count < 10000 / interval) {
                on = !on
                sensor.setLampPower(on ? 100 : 0)
                count += 1
            } else {
                count = 0
                on = false
                sensor.setLampPower(0)
                stop()
            }
        }
    }

    onIncomingDataChanged: function(tag, lux) {
        state.write("brightness", lux)
        statistics.log({ "value": lux })
    }
    onSuggestedFaultChanged: logFault(suggestedFault, 0)
}
