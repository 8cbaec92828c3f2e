import QtQml 2.15
import tarvik.backend 1.0

Device {
    stateData: NoSuchType {}
}
