import QtQml 2.15
import tarvik.backend 1.0

// A dimmable lamp for the node tests: a writable power, an input-only level, a
// read-only error counter and two parameters.
Device {
    persistentData: QtObject {
        property int repeatInterval: 15000
        property bool useSwitch: false
    }

    stateData: DeviceProperties {
        property real power: 0
        property int level: 3
        property int errors: 0
    }
}
