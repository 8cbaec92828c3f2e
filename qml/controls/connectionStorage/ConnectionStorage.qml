pragma Singleton
import QtQml
import ConnectionStorageAccessor 1.0

// The view settings of the current saved server connection: each property is mirrored under
// its own name into that connection's storage, so switching servers brings back the pages,
// plan part, zoom and folders last used with each. The declared values are the defaults a
// connection gets for keys it does not store yet.
ConnectionStorageAccessor {
    property bool view3DEnabled: false
    property string shopUid: ""
    property real shopScale: 1.0
    property real shopContentX: 0
    property real shopContentY: 0
    property bool shopZoomLocked: false
    property string backupFolder: ""
    property bool view3DZonesCollapsed: true
    property bool desktopEnabled: true
    property bool slidersEnabled: true
    property bool statisticsEnabled: true
}
