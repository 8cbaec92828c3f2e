import QtQml 2.15
import tarvik.backend 1.0

// A light sensor for the node tests: one read-only value and no power.
Device {
    stateData: DeviceProperties {
        property real lux: 0
    }
}
