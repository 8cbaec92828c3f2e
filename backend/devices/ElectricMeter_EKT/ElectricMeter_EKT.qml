import QtQml 2.15
import tarvik.backend 1.0
import "../ElectricMeter"

// A three-phase Energomera meter that its gateway polls; the stored model series selects
// the device kind, which tells the gateway which protocol variant to speak.
ElectricMeter {
    deviceType: data.model === 1 || data.model === 2 ? Device.MeterEKT307R33
                                                     : Device.MeterEKT301

    persistentData: QtObject {
        id: data

        property int x: 0
        property int y: 0
        property int pollingInterval: 25000
        property string rsAddress: ""
        property string name: ""
        property int model: 0
        property int rs485Mode: 1
    }
}
