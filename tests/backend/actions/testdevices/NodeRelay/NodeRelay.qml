import QtQml 2.15
import tarvik.backend 1.0

// A relay block for the node tests: a writable integer power of another device type.
Device {
    stateData: DeviceProperties {
        property int power: 0
    }
}
