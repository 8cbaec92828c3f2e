import QtQuick
import QtQuick.Controls as Controls
import Fluid.Controls as FluidControls

// The header of a zone's property page: the caption "Свойства" across the top, above what
// the page puts below it.
FocusScope {
    id: zoneControls

    property string zoneName
    property string uid

    Controls.Pane {
        id: headerPane

        objectName: "zoneControlsHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        padding: 0
        z: 2
        height: contentItem.implicitHeight

        FluidControls.Subheader {
            text: qsTr("Свойства")
        }
    }
}
