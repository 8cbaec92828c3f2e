import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls

// Stands in a form of a stored record while the connection is down (its FieldMerge's
// `connected`): the form keeps what was typed, and its OK waits for the server.
FluidControls.BodyLabel {
    property var merge: null

    objectName: "notConnectedNote"
    Layout.fillWidth: true
    // Wraps to the form's width instead of widening it.
    Layout.preferredWidth: 0
    Layout.bottomMargin: 16
    visible: !!merge && !merge.connected
    wrapMode: Text.Wrap
    color: Material.color(Material.Red, Material.Shade600)
    text: qsTr("Нет связи с сервером. Изменения остались в форме, сохранить их можно после подключения.")
}
