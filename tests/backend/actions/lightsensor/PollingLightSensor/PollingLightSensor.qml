import QtQml 2.15
import tarvik.backend 1.0

// The light sensor that the outdoor light standard blueprint reads, without the polling
// of the real one: the test sets its brightness.
Device {
    stateData: DeviceProperties {
        property int brightness: 0
    }
}
