import QtQml 2.15
import tarvik.backend 1.0

// A relay unit of up to sixteen relays; the selected relays switch together. The gateway
// packs the selection into its relay mask when it attaches the device. A level above the
// switch-off threshold turns the relays on; every change of level sends the command.
EndDevice {
    id: contactor

    deviceType: Device.Relvo16

    function setState() {
        const on = state.power > data.minimumPower
        contactor.setRelvo16(on)
        contactor.statistics.log({ "state": on })
    }

    persistentData: QtObject {
        id: data

        property int x: 0
        property int y: 0
        property int pollingInterval: 10000
        property bool pollingEnabled: false
        property bool switch1: false
        property bool switch2: false
        property bool switch3: false
        property bool switch4: false
        property bool switch5: false
        property bool switch6: false
        property bool switch7: false
        property bool switch8: false
        property bool switch9: false
        property bool switch10: false
        property bool switch11: false
        property bool switch12: false
        property bool switch13: false
        property bool switch14: false
        property bool switch15: false
        property bool switch16: false
        property int contactorAddress: 1
        property int minimumPower: 0
    }

    stateData: DeviceProperties {
        id: state

        property int power: 100
        property int rssidBm: 0
        property int errors: 0

        onPowerChanged: contactor.setState()

        Component.onCompleted: {
            contactor.setState()
            contactor.logFault(contactor.suggestedFault, 0)
        }
    }

    onSuggestedFaultChanged: logFault(suggestedFault, 0)
    onNoResponseChanged: state.write("errors", noResponse ? state.errors + 1 : 0)
    onRssiChanged: state.write("rssidBm", rssi)
}
