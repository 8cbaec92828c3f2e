pragma Singleton
import QtQuick

// The metrics of a desktop screen: the client runs on operator desktops and panel PCs.
QtObject {
    readonly property int gridUnit: 64
    readonly property bool isMobile: false
}
