import QtQml 2.15
import tarvik.backend 1.0

// A dimmable lamp that needs no gateway: its power is what the blueprints and its function
// write, and it keeps a password among its parameters.
Device {
    persistentData: QtObject {
        property string name: ""
        property string secret: ""
    }

    stateData: DeviceProperties {
        property int power: 0
    }

    functions: QtObject {
        function blink(parameters) {
            stateData.write("power", parameters.level)
        }
    }
}
