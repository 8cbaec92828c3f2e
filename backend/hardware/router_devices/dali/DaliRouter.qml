import QtQml 2.15
import tarvik.backend 1.0

// The DALI-over-Ethernet gateway. Publishes the lamps and light sensors it found and its
// relay output; offers the bus-wide operations as functions.
DaliRouterDevice {
    id: gateway

    // The native lists cannot be written into a variant state property directly.
    function copied(list) {
        const result = []
        for (let i = 0; i < list.length; ++i)
            result.push(list[i])
        return result
    }

    persistentData: QtObject {
        property string networkAddress: ""
        property string name: ""
    }

    stateData: DeviceProperties {
        id: state

        property int status: 0
        property bool relayOn: false
        property int daliAddressTestCurrent: -1
        property var availableLamps: []
        property var availableDali1Sensors: []

        onRelayOnChanged: gateway.setRelay(relayOn)

        Component.onCompleted: {
            state.write("availableLamps", gateway.copied(gateway.availableLamps))
            state.write("availableDali1Sensors", gateway.copied(gateway.availableDali1Sensors))
        }
    }

    functions: QtObject {
        function startAddressSetup(parameters) {
            gateway.startDaliAddressSetup()
        }
        function startLampAddressTest(parameters) {
            gateway.startDaliAddressTest()
        }
        function reinitializeDriver(parameters) {
            gateway.reinitialize()
        }
        function forceOffBroadcast(parameters) {
            gateway.forceAllOff()
        }
        function forceOnBroadcast(parameters) {
            gateway.forceAllMax()
        }
    }

    onAvailableLampsChanged: state.write("availableLamps", copied(availableLamps))
    onAvailableDali1SensorsChanged: state.write("availableDali1Sensors",
                                                copied(availableDali1Sensors))
}
