import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls

// The live state of the gateway row it sits in: working or not, and while working the queue
// latencies the server last reported.
RowLayout {
    id: row

    readonly property bool working: model.working === true

    spacing: 16

    FluidControls.DialogLabel {
        objectName: "radioStatusText"
        Layout.fillWidth: true
        elide: Text.ElideRight
        text: row.working ? qsTr("Работает") : qsTr("Не подключен")
        color: row.working ? Material.secondaryTextColor : Material.color(Material.Red, Material.Shade500)
    }

    FluidControls.DialogLabel {
        visible: row.working
        text: qsTr("Средн.: %1 мс").arg(model.averageLatency)
    }

    FluidControls.DialogLabel {
        visible: row.working
        text: qsTr("Макс.: %1 мс").arg(model.maximumLatency)
    }
}
