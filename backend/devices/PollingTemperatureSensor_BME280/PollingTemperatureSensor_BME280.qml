import QtQml 2.15
import tarvik.backend 1.0

// A temperature sensor, or a BME280 sensor that also measures pressure and humidity, that
// its gateway polls. The stored model selects the device kind, which tells the gateway
// which request and compensation to use; the component rounds and stores the values.
EndDevice {
    id: sensor

    deviceType: data.model === 1 ? Device.TempSensorBME280G1
                                 : data.model === 2 ? Device.TempSensorBME280G2
                                                    : Device.TempSensor

    function store(temperature, pressure, humidity) {
        state.write("temperature", temperature)
        state.write("pressure", pressure)
        state.write("humidity", humidity)
        // A sensor reported broken still shows its values but keeps them out of the history.
        if (!broken)
            statistics.log({ "temperature": temperature, "pressure": pressure,
                             "humidity": humidity })
    }

    persistentData: QtObject {
        id: data

        property int x: 0
        property int y: 0
        property int pollingInterval: 1000
        property int model: 1
    }

    stateData: DeviceProperties {
        id: state

        property real temperature: 0
        property real pressure: 0
        property real humidity: 0
        property int errors: 0
        property int rssidBm: 0

        Component.onCompleted: sensor.logFault(sensor.suggestedFault, 0)
    }

    onIncomingDataChanged: function(tag, value) {
        if (tag === "tph") {
            store(Math.round(value.temperature * 100) / 100,
                  Math.round(value.pressure * 1000) / 1000,
                  Math.round(value.humidity * 1000) / 1000)
        } else if (tag === "temp") {
            store(Math.round(value * 10) / 10, 0, 0)
        }
    }
    onNoResponseChanged: state.write("errors", noResponse ? state.errors + 1 : 0)
    onRssiChanged: state.write("rssidBm", rssi)
    onSuggestedFaultChanged: logFault(suggestedFault, 0)
}
