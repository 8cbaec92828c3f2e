import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import SortFilterProxyModel 0.2
import VuraroduRozovedo as EM
import radio 1.0
import controls

// The server's radio gateways by transport (MRF radio, LoRa modem, RS485 bus) with their live
// status. Every add, removal or accepted dialog goes to the server at once through
// radioDevicesListModel; the rows are rebuilt from what the server publishes back. An open
// dialog follows its gateway's row: what another station saved meanwhile reaches the fields
// left alone here, never a field being edited (a field that both changed keeps the edit and
// is named), and accepting sends the fields edited here on top of the server's latest row.
// A dialog closes only once the server took its change ("Сохранено"); a refused or unanswered
// change is named, and the dialog stays open with its edits, to be saved again or dropped. A
// gateway gone from the list meanwhile (another station removed it; the server, started again,
// moved it among its own gateways) is said in its dialog, whose OK then stores nothing.
ColumnLayout {
    id: page

    readonly property var bandwidthModel: [qsTr("62.5 кГц"), qsTr("125 кГц"), qsTr("250 кГц"),
                                           qsTr("500 кГц")]
    readonly property var dataBitsModel: ["8", "7", "6", "5"]
    readonly property var stopBitsModel: ["1", "1.5", "2"]
    readonly property var parityModel: [qsTr("Нет"), qsTr("При четности"), qsTr("При нечетности"),
                                        qsTr("Всегда 0"), qsTr("Всегда 1")]
    readonly property var flowControlModel: [qsTr("Нет"), qsTr("Аппаратный"), qsTr("Программный")]
    readonly property alias mrfDialog: mrfDialog
    readonly property alias loraDialog: loraDialog
    readonly property alias rs485Dialog: rs485Dialog
    // Counts the list's changes, so that the open dialog reads its gateway's row anew.
    property int rowsRevision: 0
    // The answer function of the dialog's change that waits for the server's answer; null
    // when none does.
    property var pendingAnswer: null

    function showMessage(text) {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(text);
    }

    // `answer` hears the server's answer: "" once it took the change, else why not.
    function sendConfig(deviceType, deviceIndex, record, answer) {
        page.pendingAnswer = answer;
        radioDevicesListModel.setDeviceConfig(deviceType, deviceIndex, record);
    }

    // A deep copy, so that editing in a dialog never touches the row's own map.
    function copyOf(config) {
        return JSON.parse(JSON.stringify(config ? config : {}));
    }

    // The configurations of one transport's gateways, in their order.
    function transportRows(deviceType) {
        const rows = [];
        for (let row = radioDevicesListModel.indexForDevice(deviceType, 0); row >= 0;
             row = radioDevicesListModel.indexForDevice(deviceType, rows.length))
            rows.push(copyOf(radioDevicesListModel.get(row).config));
        return rows;
    }

    // Where the gateway a dialog was opened on stands in `rows`, the transport's list as the
    // server published it now; -1 when it is not there. A gateway has no key but its place,
    // which another station's add or removal before it moves: so it is the row still at its
    // place as last seen there, else the row as last seen nearest the place the list's change
    // of length moved it to, else, with the list as long as before, the row at its place,
    // changed there by the other station. A gateway both moved and changed cannot be told
    // from its neighbours, and counts as gone: nothing is written onto another one.
    function followedIndex(rows, deviceIndex, seen, seenCount) {
        const text = JSON.stringify(seen);
        const same = function (at) { return at >= 0 && at < rows.length && JSON.stringify(rows[at]) === text; };
        const moved = deviceIndex + rows.length - seenCount;
        if (same(deviceIndex))
            return deviceIndex;
        if (same(moved))
            return moved;
        let nearest = -1;
        for (let at = 0; at < rows.length; ++at) {
            if (same(at) && (nearest < 0 || Math.abs(at - moved) < Math.abs(nearest - moved)))
                nearest = at;
        }
        if (nearest >= 0)
            return nearest;
        return rows.length === seenCount && deviceIndex < rows.length ? deviceIndex : -1;
    }

    // The open dialog's gateway found again in what the server published: its place and its
    // row follow it; a gateway lost hands its merge no record, which says it is gone. The list
    // of no server is no reading (the connection lost, the list not yet published); the
    // connected server's empty list is: its last gateway was removed.
    function follow(dialog, deviceType) {
        if (!dialog.visible || dialog.lost || !radioDevicesListModel.received)
            return;
        const rows = transportRows(deviceType);
        const at = followedIndex(rows, dialog.deviceIndex, dialog.live, dialog.seenCount);
        dialog.seenCount = rows.length;
        if (at < 0) {
            dialog.lost = true;
            return;
        }
        dialog.deviceIndex = at;
        dialog.live = rows[at];
    }

    // The accept of a dialog (its `answer` as the dialog's confirm hands it): its fields on its
    // own gateway, found again as it is sent, and true; or, the gateway gone, nothing sent,
    // the operator told, and the dialog left open with its edits.
    function acceptDialog(dialog, deviceType, merge, answer) {
        follow(dialog, deviceType);
        if (merge.gone) {
            showMessage(qsTr("%1 больше нет на сервере: изменения не сохранены").arg(merge.subject));
            answer(qsTr("Не сохранено: %1 больше нет на сервере").arg(merge.subject));
            return false;
        }
        // The notice of a save over another station's change comes with the server's answer.
        sendConfig(deviceType, dialog.deviceIndex, merge.record(), merge.answering(answer, merge.server));
        return true;
    }

    // A row in the form of its dialog's fields: each field's value as the field shows it,
    // the field's default where the row has none.
    function mrfRecord(c) {
        return Object.assign(copyOf(c), {
            "hostAddress": Number(c.hostAddress ?? 0),
            "hostPan": Number(c.hostPan ?? 0),
            "hostChannel": Number(c.hostChannel ?? 11),
            "dutyCycle": Number(c.dutyCycle ?? DutyCycle.Duty50)
        });
    }

    function loraRecord(c) {
        return Object.assign(copyOf(c), {
            "portName": String(c.portName ?? ""),
            "address": Number(c.address ?? 0),
            "frequency": Number(c.frequency ?? 434000000),
            "power": Number(c.power ?? 30),
            "bandwidth": Number(c.bandwidth ?? 9),
            "spreadingFactor": Number(c.spreadingFactor ?? 6),
            "codingRate": Number(c.codingRate ?? 4),
            "maximumReplyLength": Number(c.maximumReplyLength ?? 64),
            "dutyCycle": Number(c.dutyCycle ?? DutyCycle.Duty50)
        });
    }

    function rs485Record(c) {
        return Object.assign(copyOf(c), {
            "portName": String(c.portName ?? ""),
            "address": Number(c.address ?? 0),
            "speed": Number(c.speed ?? 9600),
            "replyWaitTime": Number(c.replyWaitTime ?? 50),
            "dataBits": Number(c.dataBits ?? 0),
            "stopBits": Number(c.stopBits ?? 0),
            "parity": Number(c.parity ?? 0),
            "flowControl": Number(c.flowControl ?? 0),
            "rawMode": !!c.rawMode,
            "dutyCycle": Number(c.dutyCycle ?? DutyCycle.Duty50)
        });
    }

    function followRows() {
        follow(mrfDialog, RadioDevicesListModel.MRF);
        follow(loraDialog, RadioDevicesListModel.LoRa);
        follow(rs485Dialog, RadioDevicesListModel.RS485);
    }

    function entry(list, index) {
        const text = list[index];
        return text === undefined ? "" : text;
    }

    function rowTitle(deviceType, position) {
        if (deviceType === RadioDevicesListModel.MRF)
            return qsTr("Передатчик");
        if (deviceType === RadioDevicesListModel.LoRa)
            return qsTr("Передатчик [%1]").arg(position);
        return qsTr("Устройство [%1]").arg(position);
    }

    function rowSubText(deviceType, c) {
        if (!c)
            return "";
        if (deviceType === RadioDevicesListModel.MRF)
            return qsTr("Адрес: %1, Канал: %2, PAN: %3").arg(c.hostAddress).arg(c.hostChannel).arg(c.hostPan);
        if (deviceType === RadioDevicesListModel.LoRa)
            return qsTr("Адрес: %1, Частота: %2 МГц, Полоса: %3, Мощность: %4 dBm, SF: %5, CR: %6")
                    .arg(c.address).arg(Math.round(c.frequency / 100000) / 10)
                    .arg(entry(bandwidthModel, c.bandwidth - 6)).arg(c.power)
                    .arg(c.spreadingFactor).arg(c.codingRate);
        let text = qsTr("Порт: %1, Адрес: %2, Скорость: %3 baud, Ожидание: %4 мс, Биты: %5, Стоп: %6")
                .arg(c.portName ? c.portName : qsTr("Нет")).arg(c.address).arg(c.speed)
                .arg(c.replyWaitTime).arg(entry(dataBitsModel, c.dataBits))
                .arg(entry(stopBitsModel, c.stopBits));
        if (c.rawMode)
            text += ", " + qsTr("Прямой режим");
        return text;
    }

    function edit(deviceType, deviceIndex, config) {
        const dialog = deviceType === RadioDevicesListModel.MRF ? mrfDialog
                     : deviceType === RadioDevicesListModel.LoRa ? loraDialog : rs485Dialog;
        dialog[deviceType === RadioDevicesListModel.MRF ? "mrf"
               : deviceType === RadioDevicesListModel.LoRa ? "lora" : "rs485"] = copyOf(config);
        dialog.live = copyOf(config);
        dialog.deviceIndex = deviceIndex;
        dialog.seenCount = transportRows(deviceType).length;
        dialog.lost = false;
        dialog.open();
    }

    Connections {
        target: radioDevicesListModel

        function onDataChanged() { page.followRows(); }
        function onModelReset() { page.followRows(); }
        // The connected server's list that is as empty as none was: a reading all the same.
        function onReceivedChanged() { page.followRows(); }
        function onSaved() {
            const answer = page.pendingAnswer;
            page.pendingAnswer = null;
            page.showMessage(qsTr("Сохранено"));
            if (answer)
                answer("");
        }
        function onSaveRefused(message) {
            const answer = page.pendingAnswer;
            page.pendingAnswer = null;
            page.showMessage(message);
            if (answer)
                answer(message);
        }
    }

    spacing: 8

    // Said in a dialog whose gateway left the server's list while it was open: another
    // station removed it, or the server, started again, moved it among its own gateways.
    component GatewayGoneLabel: Label {
        objectName: "gatewayGoneLabel"
        wrapMode: Text.Wrap
        color: Material.color(Material.Red, Material.Shade600)
        text: qsTr("Этого шлюза больше нет в списке сервера: его удалили на другой станции, или сервер при запуске перенёс его в свои шлюзы. Изменения не будут сохранены.")
    }

    Timer {
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: page.visible
        onTriggered: radioDevicesListModel.updateRadioStatus()
    }

    Repeater {
        model: [
            {"type": RadioDevicesListModel.MRF, "name": "mrf", "title": qsTr("Настройки MRF-радио"),
             "empty": qsTr("В системе нет настроенных MRF-передатчиков")},
            {"type": RadioDevicesListModel.LoRa, "name": "lora", "title": qsTr("Настройки LoRa-радио"),
             "empty": qsTr("В системе нет настроенных LoRa-передатчиков")},
            {"type": RadioDevicesListModel.RS485, "name": "rs485", "title": qsTr("Настройки RS485-устройств"),
             "empty": qsTr("В системе нет настроенных RS485-устройств")}
        ]

        delegate: ColumnLayout {
            id: transport

            required property var modelData

            Layout.fillWidth: true
            spacing: 0

            FluidControls.Subheader {
                Layout.fillWidth: true
                leftPadding: 16
                text: transport.modelData.title
            }

            ListView {
                id: list

                objectName: "radioList " + transport.modelData.name
                Layout.fillWidth: true
                Layout.preferredHeight: contentHeight
                interactive: false
                model: SortFilterProxyModel {
                    sourceModel: radioDevicesListModel
                    filters: ValueFilter {
                        roleName: "deviceType"
                        value: transport.modelData.type
                    }
                }

                // The status line sits under the row's texts, outside the clickable item.
                delegate: Column {
                    id: gatewayCell

                    required property var model
                    required property int index

                    width: list.width
                    bottomPadding: 8

                    FluidControls.ListItem {
                        objectName: "radioRow " + transport.modelData.name + " " + gatewayCell.index
                        width: gatewayCell.width
                        text: page.rowTitle(transport.modelData.type, gatewayCell.index)
                        subText: page.rowSubText(transport.modelData.type, gatewayCell.model.config)
                        rightItem: FluidControls.ToolButton {
                            objectName: "radioRemove"
                            icon.source: FluidControls.Utils.iconUrl("navigation/close")
                            onClicked: radioDevicesListModel.removeDevice(transport.modelData.type,
                                                                          gatewayCell.model.deviceIndex)
                        }
                        onClicked: page.edit(transport.modelData.type, gatewayCell.model.deviceIndex,
                                             gatewayCell.model.config)
                    }

                    RadioStatusRow {
                        x: 16
                        width: gatewayCell.width - 32
                    }
                }

                footer: Column {
                    width: list.width

                    FluidControls.TitleLabel {
                        objectName: "radioEmpty " + transport.modelData.name
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.margins: 16
                        visible: list.count === 0
                        height: visible ? implicitHeight : 0
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        color: Material.secondaryTextColor
                        text: transport.modelData.empty
                    }

                    Button {
                        objectName: "radioAdd " + transport.modelData.name
                        anchors.horizontalCenter: parent.horizontalCenter
                        flat: true
                        highlighted: true
                        text: qsTr("Добавить")
                        icon.source: FluidControls.Utils.iconUrl("content/add")
                        onClicked: radioDevicesListModel.addDevice(transport.modelData.type)
                    }
                }
            }
        }
    }

    EM.Dialog {
        id: mrfDialog

        // The row when the dialog opened, and as the server publishes it since.
        property var mrf: ({})
        property var live: ({})
        // The gateway's place in its transport's list, as it follows the gateway; the
        // length of that list when last read.
        property int deviceIndex: 0
        property int seenCount: 0
        // A gateway has no key but its place: once lost there it is never found again, so that
        // another gateway come to its place is never taken for it.
        property bool lost: false

        objectName: "mrfDialog"
        closesOnAnswer: true
        title: qsTr("Настройки MRF [%1]").arg(deviceIndex)
        implicitWidth: 420
        // The content takes the dialog's width, so the dialog cannot size itself from it.
        width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth
        positiveButton.enabled: item !== null && !item.hasError

        Column {
            id: mrfForm

            readonly property bool hasError: mrfAddress.hasError || mrfPan.hasError || mrfChannel.hasError
            readonly property alias merge: mrfMerge

            function shown() {
                return {
                    "hostAddress": mrfAddress.value,
                    "hostPan": mrfPan.value,
                    "hostChannel": mrfChannel.value,
                    "dutyCycle": mrfDuty.selectedDutyCycle
                };
            }

            function takeIn(values) {
                if (values.hostAddress !== undefined)
                    mrfAddress.setValue(Number(values.hostAddress));
                if (values.hostPan !== undefined)
                    mrfPan.setValue(Number(values.hostPan));
                if (values.hostChannel !== undefined)
                    mrfChannel.setValue(Number(values.hostChannel));
                if (values.dutyCycle !== undefined)
                    mrfDuty.show(values.dutyCycle);
            }

            function accept(answer) {
                return page.acceptDialog(mrfDialog, RadioDevicesListModel.MRF, mrfMerge, answer);
            }

            Component.onCompleted: Qt.callLater(function () {
                mrfMerge.start();
            })

            FieldMerge {
                id: mrfMerge
                editor: "MRF gateway"

                server: mrfDialog.lost ? null : page.mrfRecord(mrfDialog.live)
                fields: mrfForm.shown
                subject: qsTr("MRF-передатчик [%1]").arg(mrfDialog.deviceIndex)
                labels: ({ "hostAddress": mrfAddress.label, "hostPan": mrfPan.label,
                           "hostChannel": mrfChannel.label, "dutyCycle": mrfDuty.label })
                onTakeIn: values => mrfForm.takeIn(values)
            }

            spacing: 16
            width: mrfDialog.availableWidth

            GatewayGoneLabel {
                width: parent.width
                visible: mrfMerge.gone
            }

            EM.Spinbox {
                id: mrfAddress

                objectName: "mrfAddress"
                width: parent.width
                label: qsTr("Короткий адрес")
                minimumValue: 0
                maximumValue: 65535
                value: Number(mrfDialog.mrf.hostAddress ?? 0)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: mrfPan

                objectName: "mrfPan"
                width: parent.width
                label: qsTr("PAN")
                minimumValue: 0
                maximumValue: 65535
                value: Number(mrfDialog.mrf.hostPan ?? 0)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: mrfChannel

                objectName: "mrfChannel"
                width: parent.width
                label: qsTr("Канал")
                minimumValue: 11
                maximumValue: 26
                value: Number(mrfDialog.mrf.hostChannel ?? 11)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            DutyCycleMenu {
                id: mrfDuty

                objectName: "mrfDutyCycle"
                width: parent.width
                initialDutyCycle: mrfDialog.mrf.dutyCycle ?? DutyCycle.Duty50
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
        }
    }

    EM.Dialog {
        id: loraDialog

        // The row when the dialog opened, and as the server publishes it since.
        property var lora: ({})
        property var live: ({})
        // The gateway's place in its transport's list, as it follows the gateway; the
        // length of that list when last read.
        property int deviceIndex: 0
        property int seenCount: 0
        // A gateway has no key but its place: once lost there it is never found again, so that
        // another gateway come to its place is never taken for it.
        property bool lost: false

        objectName: "loraDialog"
        closesOnAnswer: true
        title: qsTr("Настройки LoRa [%1]").arg(deviceIndex)
        implicitWidth: 420
        // The content takes the dialog's width, so the dialog cannot size itself from it.
        width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth
        positiveButton.enabled: item !== null && !item.hasError

        Column {
            id: loraForm

            readonly property bool hasError: loraAddress.hasError || loraFrequency.hasError
                                             || loraPower.hasError || loraReply.hasError
            readonly property alias merge: loraMerge

            function shown() {
                return {
                    "portName": loraPort.selectedPort,
                    "address": loraAddress.value,
                    // Whole hertz: 868.1 × 1e6 is not exact in binary.
                    "frequency": Math.round(loraFrequency.value * 1000000),
                    "power": loraPower.value,
                    "bandwidth": loraBandwidth.selectedIndex + 6,
                    "spreadingFactor": loraSpreading.selectedIndex + 6,
                    "codingRate": loraCoding.selectedIndex + 1,
                    "maximumReplyLength": loraReply.value,
                    "dutyCycle": loraDuty.selectedDutyCycle
                };
            }

            function takeIn(values) {
                if (values.portName !== undefined)
                    loraPort.initialPort = String(values.portName);
                if (values.address !== undefined)
                    loraAddress.setValue(Number(values.address));
                if (values.frequency !== undefined)
                    loraFrequency.setValue(Number(values.frequency) / 1000000);
                if (values.power !== undefined)
                    loraPower.setValue(Number(values.power));
                if (values.bandwidth !== undefined)
                    loraBandwidth.selectedIndex = Number(values.bandwidth) - 6;
                if (values.spreadingFactor !== undefined)
                    loraSpreading.selectedIndex = Number(values.spreadingFactor) - 6;
                if (values.codingRate !== undefined)
                    loraCoding.selectedIndex = Number(values.codingRate) - 1;
                if (values.maximumReplyLength !== undefined)
                    loraReply.setValue(Number(values.maximumReplyLength));
                if (values.dutyCycle !== undefined)
                    loraDuty.show(values.dutyCycle);
            }

            function accept(answer) {
                return page.acceptDialog(loraDialog, RadioDevicesListModel.LoRa, loraMerge, answer);
            }

            Component.onCompleted: Qt.callLater(function () {
                loraMerge.start();
            })

            FieldMerge {
                id: loraMerge
                editor: "LoRa gateway"

                server: loraDialog.lost ? null : page.loraRecord(loraDialog.live)
                fields: loraForm.shown
                subject: qsTr("LoRa-передатчик [%1]").arg(loraDialog.deviceIndex)
                labels: ({ "portName": loraPort.label, "address": loraAddress.label,
                           "frequency": loraFrequency.label, "power": loraPower.label,
                           "bandwidth": loraBandwidth.label, "spreadingFactor": loraSpreading.label,
                           "codingRate": loraCoding.label, "maximumReplyLength": loraReply.label,
                           "dutyCycle": loraDuty.label })
                onTakeIn: values => loraForm.takeIn(values)
            }

            spacing: 16
            width: loraDialog.availableWidth

            GatewayGoneLabel {
                width: parent.width
                visible: loraMerge.gone
            }

            SerialPortMenu {
                id: loraPort

                objectName: "loraPort"
                width: parent.width
                emptyPortName: qsTr("Авто")
                initialPort: loraDialog.lora.portName ?? ""
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: loraAddress

                objectName: "loraAddress"
                width: parent.width
                label: qsTr("Адрес")
                minimumValue: 0
                maximumValue: 65535
                value: Number(loraDialog.lora.address ?? 0)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: loraFrequency

                objectName: "loraFrequency"
                width: parent.width
                label: qsTr("Частота, МГц")
                decimals: 6
                minimumValue: 410
                maximumValue: 893
                value: Number(loraDialog.lora.frequency ?? 434000000) / 1000000
                // The band between 510 and 862 MHz is not allowed for the modems.
                hasError: !(acceptableInput && !isNaN(typedNumber) && typedNumber >= 410
                            && typedNumber <= 893 && (typedNumber <= 510 || typedNumber >= 862))
                errorText: qsTr("Значение от 410 до 510 или от 862 до 893")
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: loraPower

                objectName: "loraPower"
                width: parent.width
                label: qsTr("Мощность передачи, dBm")
                minimumValue: 10
                maximumValue: 30
                value: Number(loraDialog.lora.power ?? 30)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.MenuField {
                id: loraBandwidth

                objectName: "loraBandwidth"
                width: parent.width
                label: qsTr("Полоса пропускания")
                model: page.bandwidthModel
                selectedIndex: Number(loraDialog.lora.bandwidth ?? 9) - 6
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.MenuField {
                id: loraSpreading

                objectName: "loraSpreadingFactor"
                width: parent.width
                label: qsTr("Spreading factor")
                model: ["6", "7", "8", "9", "10", "11", "12"]
                selectedIndex: Number(loraDialog.lora.spreadingFactor ?? 6) - 6
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.MenuField {
                id: loraCoding

                objectName: "loraCodingRate"
                width: parent.width
                label: qsTr("Coding rate")
                model: ["1", "2", "3", "4"]
                selectedIndex: Number(loraDialog.lora.codingRate ?? 4) - 1
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: loraReply

                objectName: "loraMaximumReplyLength"
                width: parent.width
                label: qsTr("Максимальная длина ответа, байт")
                minimumValue: 4
                maximumValue: 256
                value: Number(loraDialog.lora.maximumReplyLength ?? 64)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            DutyCycleMenu {
                id: loraDuty

                objectName: "loraDutyCycle"
                width: parent.width
                initialDutyCycle: loraDialog.lora.dutyCycle ?? DutyCycle.Duty50
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
        }
    }

    EM.Dialog {
        id: rs485Dialog

        // The row when the dialog opened, and as the server publishes it since.
        property var rs485: ({})
        property var live: ({})
        // The gateway's place in its transport's list, as it follows the gateway; the
        // length of that list when last read.
        property int deviceIndex: 0
        property int seenCount: 0
        // A gateway has no key but its place: once lost there it is never found again, so that
        // another gateway come to its place is never taken for it.
        property bool lost: false

        objectName: "rs485Dialog"
        closesOnAnswer: true
        title: qsTr("Настройки RS-485 [%1]").arg(deviceIndex)
        implicitWidth: 420
        // The content takes the dialog's width, so the dialog cannot size itself from it.
        width: parent ? Math.min(implicitWidth, parent.width - FluidCore.Device.gridUnit) : implicitWidth
        positiveButton.enabled: item !== null && !item.hasError

        Column {
            id: rs485Form

            readonly property bool hasError: rsAddress.hasError || rsSpeed.hasError || rsWait.hasError
            readonly property alias merge: rs485Merge

            function shown() {
                return {
                    "portName": rsPort.selectedPort,
                    "address": rsAddress.value,
                    "speed": rsSpeed.value,
                    "replyWaitTime": rsWait.value,
                    "dataBits": rsDataBits.selectedIndex,
                    "stopBits": rsStopBits.selectedIndex,
                    "parity": rsParity.selectedIndex,
                    "flowControl": rsFlow.selectedIndex,
                    "rawMode": rsRaw.selectedIndex > 0,
                    "dutyCycle": rsDuty.selectedDutyCycle
                };
            }

            function takeIn(values) {
                if (values.portName !== undefined)
                    rsPort.initialPort = String(values.portName);
                if (values.address !== undefined)
                    rsAddress.setValue(Number(values.address));
                if (values.speed !== undefined)
                    rsSpeed.setValue(Number(values.speed));
                if (values.replyWaitTime !== undefined)
                    rsWait.setValue(Number(values.replyWaitTime));
                if (values.dataBits !== undefined)
                    rsDataBits.selectedIndex = Number(values.dataBits);
                if (values.stopBits !== undefined)
                    rsStopBits.selectedIndex = Number(values.stopBits);
                if (values.parity !== undefined)
                    rsParity.selectedIndex = Number(values.parity);
                if (values.flowControl !== undefined)
                    rsFlow.selectedIndex = Number(values.flowControl);
                if (values.rawMode !== undefined)
                    rsRaw.selectedIndex = values.rawMode ? 1 : 0;
                if (values.dutyCycle !== undefined)
                    rsDuty.show(values.dutyCycle);
            }

            function accept(answer) {
                return page.acceptDialog(rs485Dialog, RadioDevicesListModel.RS485, rs485Merge, answer);
            }

            Component.onCompleted: Qt.callLater(function () {
                rs485Merge.start();
            })

            FieldMerge {
                id: rs485Merge
                editor: "RS485 gateway"

                server: rs485Dialog.lost ? null : page.rs485Record(rs485Dialog.live)
                fields: rs485Form.shown
                subject: qsTr("RS485-устройство [%1]").arg(rs485Dialog.deviceIndex)
                labels: ({ "portName": rsPort.label, "address": rsAddress.label, "speed": rsSpeed.label,
                           "replyWaitTime": rsWait.label, "dataBits": rsDataBits.label,
                           "stopBits": rsStopBits.label, "parity": rsParity.label,
                           "flowControl": rsFlow.label, "rawMode": rsRaw.label,
                           "dutyCycle": rsDuty.label })
                onTakeIn: values => rs485Form.takeIn(values)
            }

            spacing: 16
            width: rs485Dialog.availableWidth

            GatewayGoneLabel {
                width: parent.width
                visible: rs485Merge.gone
            }

            SerialPortMenu {
                id: rsPort

                objectName: "rs485Port"
                width: parent.width
                emptyPortName: qsTr("Не выбран")
                initialPort: rs485Dialog.rs485.portName ?? ""
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: rsAddress

                objectName: "rs485Address"
                width: parent.width
                label: qsTr("Адрес")
                minimumValue: 0
                maximumValue: 65535
                value: Number(rs485Dialog.rs485.address ?? 0)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: rsSpeed

                objectName: "rs485Speed"
                width: parent.width
                label: qsTr("Скорость, baud")
                minimumValue: 1200
                maximumValue: 115200
                value: Number(rs485Dialog.rs485.speed ?? 9600)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.Spinbox {
                id: rsWait

                objectName: "rs485ReplyWaitTime"
                width: parent.width
                label: qsTr("Время ожидания ответа, мс")
                minimumValue: 0
                maximumValue: 10000
                value: Number(rs485Dialog.rs485.replyWaitTime ?? 50)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.MenuField {
                id: rsDataBits

                width: parent.width
                label: qsTr("Биты данных")
                model: page.dataBitsModel
                selectedIndex: Number(rs485Dialog.rs485.dataBits ?? 0)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.MenuField {
                id: rsStopBits

                width: parent.width
                label: qsTr("Стоп-биты")
                model: page.stopBitsModel
                selectedIndex: Number(rs485Dialog.rs485.stopBits ?? 0)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.MenuField {
                id: rsParity

                width: parent.width
                label: qsTr("Бит четности")
                model: page.parityModel
                selectedIndex: Number(rs485Dialog.rs485.parity ?? 0)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.MenuField {
                id: rsFlow

                width: parent.width
                label: qsTr("Контроль потока")
                model: page.flowControlModel
                selectedIndex: Number(rs485Dialog.rs485.flowControl ?? 0)
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            EM.MenuField {
                id: rsRaw

                objectName: "rs485RawMode"
                width: parent.width
                label: qsTr("Прямой режим")
                model: [qsTr("Отключен"), qsTr("Включен")]
                selectedIndex: rs485Dialog.rs485.rawMode ? 1 : 0
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
            DutyCycleMenu {
                id: rsDuty

                width: parent.width
                initialDutyCycle: rs485Dialog.rs485.dutyCycle ?? DutyCycle.Duty50
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
        }
    }
}
