import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import StatisticsInfoProvider 1.0

// Facts about the installation and its server: the counts follow the client's data, the
// history dates and sizes the server's last answer to StatisticsInfoProvider.refresh().
Column {
    id: column

    // Megabytes cut (never rounded) to two decimals, in their shortest form. The product is
    // cleaned of binary noise first, so 0.29 stays 0.29 and does not fall to 0.28.
    function sizeText(megabytes) {
        const hundredths = Math.floor(Number((megabytes * 100).toPrecision(12)));
        return qsTr("%1 МБ").arg(String(hundredths / 100));
    }
    // Empty while the server has not told the date.
    function dateText(date) {
        return date instanceof Date && !isNaN(date.getTime()) ? Qt.formatDate(date, "yyyy-MM-dd")
                                                               : "";
    }

    component ColumnItem: Item {
        id: infoRow

        required property string text
        required property string valueText

        width: parent ? parent.width : 0
        height: 48

        RowLayout {
            anchors.fill: parent
            spacing: 16

            FluidControls.DialogLabel {
                Layout.alignment: Qt.AlignVCenter
                text: infoRow.text
            }
            FluidControls.BodyLabel {
                objectName: "infoValue"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                level: 0
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                color: Material.secondaryTextColor
                text: infoRow.valueText
            }
        }

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    FluidControls.HeadlineLabel {
        width: column.width
        elide: Text.ElideRight
        text: qsTr("Информация о системе")
    }
    ColumnItem {
        objectName: "partsCount"
        text: qsTr("Количество объектов")
        valueText: String(StatisticsInfoProvider.partsCount)
    }
    ColumnItem {
        objectName: "zonesCount"
        text: qsTr("Количество зон")
        valueText: String(StatisticsInfoProvider.zonesCount)
    }
    ColumnItem {
        objectName: "devicesCount"
        text: qsTr("Количество устройств")
        valueText: String(StatisticsInfoProvider.devicesCount)
    }
    ColumnItem {
        objectName: "statisticsStart"
        text: qsTr("Начало статистики")
        valueText: column.dateText(StatisticsInfoProvider.statisticsStart)
    }
    ColumnItem {
        objectName: "statisticsEnd"
        text: qsTr("Конец статистики")
        valueText: column.dateText(StatisticsInfoProvider.statisticsEnd)
    }
    ColumnItem {
        objectName: "databaseSize"
        text: qsTr("Размер базы данных")
        valueText: column.sizeText(StatisticsInfoProvider.databaseSizeMb)
    }
    ColumnItem {
        objectName: "logSize"
        text: qsTr("Размер журнала")
        valueText: column.sizeText(StatisticsInfoProvider.logSizeMb)
    }
    ColumnItem {
        objectName: "availableSpace"
        text: qsTr("Свободное место")
        valueText: column.sizeText(StatisticsInfoProvider.availableSpaceMb)
    }
    // The dates and sizes above are then of an earlier answer, or none.
    FluidControls.BodyLabel {
        objectName: "infoFailure"
        width: parent.width
        topPadding: 8
        visible: StatisticsInfoProvider.failure !== ""
        wrapMode: Text.Wrap
        color: Material.color(Material.Red)
        text: qsTr("Сведения о статистике не получены: %1").arg(StatisticsInfoProvider.failure)
    }
}
