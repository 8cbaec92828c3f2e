import QtQuick

// The parameter form behind a loader, for hosts that create it late. The form's values map is
// mirrored as `deviceData` once the form is ready; `initialData` and `interactive` reach the
// loaded item only where it has properties of those names.
Loader {
    id: loader

    property var deviceData: null
    property var initialData
    property var modelData
    property bool interactive: false

    active: true
    visible: status === Loader.Ready
    source: Qt.resolvedUrl("UniversalDeviceEdit.qml")

    Binding {
        target: loader
        property: "deviceData"
        value: loader.item ? loader.item.deviceData : null
        when: loader.status === Loader.Ready && loader.item && loader.item.deviceData !== null
              && loader.item.deviceData !== undefined
        restoreMode: Binding.RestoreNone
    }

    onLoaded: {
        if (initialData !== undefined && item.hasOwnProperty("initialData"))
            item.initialData = Qt.binding(function() { return loader.initialData; });
        if (item.hasOwnProperty("interactive"))
            item.interactive = Qt.binding(function() { return loader.interactive; });
    }
}
