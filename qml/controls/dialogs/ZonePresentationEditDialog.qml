import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs as Dialogs
import QtQuick.Layouts
import QtCore
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import ZonesListModel 1.0
import controls
import tiles 1.0

// How one zone is drawn on its plan: name, shape and its parameters, the places of the texts
// and of the fault marker, with a live preview whose boxes are dragged to place the texts.
// Every opening starts again from the stored zone; what another station saves meanwhile
// reaches every field not edited here. Save sends one change, kept inside the plan, with the
// server's latest for every field not edited here.
EM.Dialog {
    id: dialog

    property string uid: ""

    objectName: "zonePresentationEditDialog"
    title: qsTr("Отображение зоны")
    closesOnAnswer: true
    positiveButtonText: qsTr("Сохранить")
    negativeButtonText: qsTr("Отмена")
    // A number past its field's limits stays marked and the zone is not saved meanwhile.
    // Nor while the connection is down: the dialog keeps the edits until it is back.
    positiveButton.enabled: !item || (item.fieldsInError === 0 && item.connected)
    implicitWidth: 800
    width: parent ? Math.min(800, parent.width - 32) : 800

    // A uid that no zone has opens nothing.
    function knowsZone() {
        const zone = ZonesListModel.getByUid(uid);
        return !!zone && zone.uid !== undefined;
    }

    onAboutToShow: {
        if (!knowsZone())
            console.warn("No zone " + uid + " to edit the presentation of");
    }
    onOpened: {
        if (!knowsZone())
            close();
    }

    ColumnLayout {
        id: content

        readonly property var model: ZonesListModel.getByUid(dialog.uid)
        readonly property bool known: !!model && model.uid !== undefined
        readonly property real zoneWidth: known ? Number(model.width) : 0
        readonly property real zoneHeight: known ? Number(model.height) : 0
        readonly property var storedParameters: known && model.shapeParameters ? model.shapeParameters : ({})
        readonly property var storedLabel: known && model.labelGeometry ? model.labelGeometry : Qt.rect(0, 0, 0, 0)
        readonly property var storedInfo: known && model.infoGeometry ? model.infoGeometry : Qt.rect(0, 0, 0, 0)
        readonly property var storedFaults: known && model.faultsPosition ? model.faultsPosition : Qt.point(0, 0)
        readonly property int currentShape: shapeField.selectedIndex >= 0
                                            ? shapeEntries[shapeField.selectedIndex].value
                                            : (known ? Number(model.shape) : 0)
        readonly property int currentTextShape: textShapeField.selectedIndex >= 0
                                                ? textShapeEntries[textShapeField.selectedIndex].value
                                                : (known ? Number(model.textShape) : 0)
        readonly property bool manualPlacement: currentTextShape === ZonesListModel.TextManual
        readonly property bool automaticPlacement: currentTextShape === ZonesListModel.TextAutomatic
        property string chosenImage: ""
        // The number fields shown marked.
        property int fieldsInError: 0
        // The connection is up: OK waits for it, the edits kept.
        readonly property bool connected: merge.connected
        // The picture's digest the record holds: no field shows it, another station's save
        // changes it all the same.
        property string shownHash: storedParameters.hash !== undefined ? String(storedParameters.hash) : ""
        property color textColor: storedParameters.textColor !== undefined
                                  ? storedParameters.textColor : "#313c43"
        property var shapeEntries: []
        property var textShapeEntries: []
        readonly property real rotationRadians: rotationField.value / 180 * Math.PI
        readonly property real rotatedWidth: zoneHeight * Math.abs(Math.sin(rotationRadians))
                                             + zoneWidth * Math.abs(Math.cos(rotationRadians))
        readonly property real rotatedHeight: zoneHeight * Math.abs(Math.cos(rotationRadians))
                                              + zoneWidth * Math.abs(Math.sin(rotationRadians))
        readonly property var previewModel: {
            const preview = {};
            if (!known)
                return preview;
            for (const key in model)
                preview[key] = model[key];
            preview.name = nameField.text;
            preview.x = 0;
            preview.y = 0;
            preview.shape = currentShape;
            preview.textShape = currentTextShape;
            preview.labelGeometry = Qt.rect(labelXField.value, labelYField.value,
                                            labelWidthField.value, labelHeightField.value);
            preview.infoGeometry = Qt.rect(infoXField.value, infoYField.value,
                                           infoWidthField.value, infoHeightField.value);
            preview.faultsPosition = Qt.point(faultsXField.value, faultsYField.value);
            preview.manual = manualCheckbox.checked;
            preview.erroredDevicesCount = errorsCheckbox.checked ? 12 : 0;
            preview.imageUrl = chosenImage !== "" ? chosenImage : model.imageUrl;
            preview.maxTextSize = textSizeField.value;
            const parameters = { "rotation": rotationField.value };
            if (currentShape === ZonesListModel.ShapeDot) {
                parameters.size = sizeField.value;
                parameters.textColor = String(textColor);
            } else if (currentShape === ZonesListModel.ShapeImage) {
                parameters.hash = shownHash;
            }
            preview.shapeParameters = parameters;
            return preview;
        }

        function accept(answer) {
            if (!known || fieldsInError > 0)
                return false;
            const shown = merge.record();
            const parameters = { "rotation": shown.rotation };
            if (shown.shape === ZonesListModel.ShapeDot) {
                parameters.size = shown.size;
                parameters.textColor = shown.textColor;
            } else if (shown.shape === ZonesListModel.ShapeImage) {
                parameters.hash = shown.hash;
            }
            const item = {
                "name": shown.name,
                "shape": shown.shape,
                "textShape": shown.textShape,
                "labelGeometry": Qt.rect(shown.label.x, shown.label.y, shown.label.width, shown.label.height),
                "infoGeometry": Qt.rect(shown.info.x, shown.info.y, shown.info.width, shown.info.height),
                "faultsPosition": Qt.point(shown.faults.x, shown.faults.y),
                "shapeParameters": parameters,
                "maxTextSize": shown.maxTextSize
            };
            // Where the zone stands now: another station may have moved it meanwhile.
            const zone = liveZone.item && liveZone.item.uid !== undefined ? liveZone.item : model;
            const x = Number(zone.x), y = Number(zone.y);
            const width = Number(zone.width), height = Number(zone.height);
            if (x + width > 4096)
                item.x = 4096 - width;
            else if (x < 0)
                item.x = 0;
            if (y + height > 4096)
                item.y = 4096 - height;
            else if (y < 0)
                item.y = 0;
            // A picture goes as an upload once its file is read.
            if (shown.shape === ZonesListModel.ShapeImage && chosenImage !== "")
                item.imagePath = chosenImage;
            return ZonesListModel.changeZone(String(model.uid), item, merge.answering(answer));
        }

        // The zone's fields as the dialog shows them, defaults where the zone holds none.
        function recordOf(zone) {
            if (!zone || zone.uid === undefined)
                return {};
            const width = Number(zone.width), height = Number(zone.height);
            const parameters = zone.shapeParameters ? zone.shapeParameters : {};
            const label = zone.labelGeometry ? zone.labelGeometry : Qt.rect(0, 0, 0, 0);
            const info = zone.infoGeometry ? zone.infoGeometry : Qt.rect(0, 0, 0, 0);
            const faults = zone.faultsPosition ? zone.faultsPosition : Qt.point(0, 0);
            return {
                "name": String(zone.name),
                "shape": Number(zone.shape),
                "textShape": Number(zone.textShape),
                "rotation": parameters.rotation !== undefined ? Number(parameters.rotation) : 0,
                "size": parameters.size !== undefined ? Number(parameters.size) : 16,
                "textColor": parameters.textColor !== undefined ? String(parameters.textColor) : "#313c43",
                "hash": parameters.hash !== undefined ? String(parameters.hash) : "",
                "label": {
                    "x": Number(label.x), "y": Number(label.y),
                    "width": label.width > 0 ? Number(label.width) : width,
                    "height": label.height > 0 ? Number(label.height) : height / 2
                },
                "info": {
                    "x": Number(info.x), "y": Number(info.y),
                    "width": info.width > 0 ? Number(info.width) : width / 2,
                    "height": info.height > 0 ? Number(info.height) : Math.max(height / 4, 16)
                },
                "faults": { "x": Number(faults.x), "y": Number(faults.y) },
                "maxTextSize": Number(zone.maxTextSize)
            };
        }

        function shownFields() {
            return {
                "name": nameField.text,
                "shape": currentShape,
                "textShape": currentTextShape,
                "rotation": rotationField.value,
                "size": sizeField.value,
                "textColor": String(textColor),
                "hash": shownHash,
                "label": {
                    "x": labelXField.value, "y": labelYField.value,
                    "width": labelWidthField.value, "height": labelHeightField.value
                },
                "info": {
                    "x": infoXField.value, "y": infoYField.value,
                    "width": infoWidthField.value, "height": infoHeightField.value
                },
                "faults": { "x": faultsXField.value, "y": faultsYField.value },
                "maxTextSize": textSizeField.value
            };
        }

        function takeIn(values) {
            if (values.name !== undefined)
                nameField.text = values.name;
            if (values.shape !== undefined)
                shapeField.selectedIndex = indexOfValue(shapeEntries, values.shape);
            if (values.textShape !== undefined)
                textShapeField.selectedIndex = indexOfValue(textShapeEntries, values.textShape);
            if (values.rotation !== undefined)
                rotationField.value = values.rotation;
            if (values.size !== undefined)
                sizeField.value = values.size;
            if (values.textColor !== undefined)
                textColor = values.textColor;
            if (values.hash !== undefined)
                shownHash = values.hash;
            if (values.maxTextSize !== undefined)
                textSizeField.value = values.maxTextSize;
            const boxes = [[values.label, labelXField, labelYField, labelWidthField, labelHeightField],
                           [values.info, infoXField, infoYField, infoWidthField, infoHeightField],
                           [values.faults, faultsXField, faultsYField, null, null]];
            for (let i = 0; i < boxes.length; ++i) {
                const box = boxes[i][0];
                if (box === undefined)
                    continue;
                // The size first: the place's limits follow it.
                if (box.width !== undefined)
                    boxes[i][3].value = box.width;
                if (box.height !== undefined)
                    boxes[i][4].value = box.height;
                if (box.x !== undefined)
                    boxes[i][1].value = box.x;
                if (box.y !== undefined)
                    boxes[i][2].value = box.y;
            }
        }

        function indexOfValue(entries, value) {
            for (let i = 0; i < entries.length; ++i) {
                if (entries[i].value === value)
                    return i;
            }
            return -1;
        }

        spacing: 16

        Component.onCompleted: {
            shapeEntries = [
                { "text": qsTr("Прямоугольник"), "value": ZonesListModel.ShapeRectangle },
                { "text": qsTr("Треугольник"), "value": ZonesListModel.ShapeTriangle },
                { "text": qsTr("Точка"), "value": ZonesListModel.ShapeDot },
                { "text": qsTr("Невидимая"), "value": ZonesListModel.ShapeNone },
                { "text": qsTr("Изображение"), "value": ZonesListModel.ShapeImage }
            ];
            textShapeEntries = [
                { "text": qsTr("Автоматическое"), "value": ZonesListModel.TextAutomatic },
                { "text": qsTr("Ручное"), "value": ZonesListModel.TextManual },
                { "text": qsTr("Отключено"), "value": ZonesListModel.TextHidden }
            ];
            if (known) {
                shapeField.selectedIndex = indexOfValue(shapeEntries, Number(model.shape));
                textShapeField.selectedIndex = indexOfValue(textShapeEntries, Number(model.textShape));
                merge.start();
            }
        }

        FieldMerge {
            id: merge
            editor: "zone presentation"

            // Null once another station removed the zone: the merge then holds its fields as the
            // server last held them, and the dialog says it is gone.
            server: {
                const zone = liveZone.item;
                return !!zone && zone.uid !== undefined ? content.recordOf(zone) : null;
            }
            fields: content.shownFields
            // By the name the server holds now: another station may have renamed the zone.
            subjectOf: record => qsTr("Зона «%1»").arg(record.name !== undefined ? record.name
                                                       : content.known ? String(content.model.name) : "")
            labels: ({
                "name": qsTr("Название"), "shape": qsTr("Форма"), "textShape": qsTr("Расположение текста"),
                "rotation": qsTr("Поворот"), "size": qsTr("Размер"), "textColor": qsTr("Цвет текста"),
                "label": qsTr("Название и режим"), "info": qsTr("Информация"),
                "faults": qsTr("Оповещения"), "maxTextSize": qsTr("Размер текста"), "hash": qsTr("Изображение")
            })
            onTakeIn: values => content.takeIn(values)
        }

        // The zone as the server last published it.
        EM.ModelItemObserver {
            id: liveZone

            sourceModel: ZonesListModel
            followRoleName: "uid"
            followValue: content.known ? String(content.model.uid) : ""
            roles: ["uid", "name", "x", "y", "width", "height", "shape", "textShape", "shapeParameters",
                    "labelGeometry", "infoGeometry", "faultsPosition", "maxTextSize"]
        }

        NotConnectedNote {
            merge: merge
        }

        Controls.Label {
            objectName: "unknownZoneLabel"
            // Wraps to the dialog's width instead of widening it.
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            visible: merge.gone
            wrapMode: Text.Wrap
            color: Material.color(Material.Red, Material.Shade600)
            text: qsTr("Зоны нет на сервере: она удалена на другой станции. Изменения не будут сохранены.")
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            Rectangle {
                id: frame

                objectName: "previewFrame"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(332, content.rotatedHeight + 32)
                border.width: 1
                border.color: Material.dividerColor
                radius: 8
                color: "transparent"
                clip: true

                Flickable {
                    id: flickable

                    anchors.fill: parent
                    anchors.margins: 1
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: scaleSlider.value > 1
                    contentWidth: width * scaleSlider.value
                    contentHeight: height * scaleSlider.value
                    onContentWidthChanged: {
                        contentX = (contentWidth - width) / 2;
                        contentY = (contentHeight - height) / 2;
                    }

                    MouseArea {
                        width: flickable.contentWidth
                        height: flickable.contentHeight
                        onClicked: {
                            labelBox.selected = false;
                            infoBox.selected = false;
                            faultsBox.selected = false;
                        }

                        Item {
                            id: tileFrame

                            readonly property real fit: Math.min((flickable.contentWidth - 32) / Math.max(content.rotatedWidth, 1),
                                                                 (flickable.contentHeight - 32) / Math.max(content.rotatedHeight, 1),
                                                                 1)

                            width: content.zoneWidth
                            height: content.zoneHeight
                            x: (flickable.contentWidth - width) / 2
                            y: (flickable.contentHeight - height) / 2
                            rotation: rotationField.value
                            scale: fit * scaleSlider.value

                            ZoneTile {
                                id: previewTile

                                objectName: "previewTile"
                                model: content.previewModel
                                visible: content.known
                                rotation: 0
                                enableAnimations: false
                                control.editable: false
                                control.enabled: false
                            }

                            TextBox {
                                id: labelBox

                                objectName: "labelBox"
                                geometry: Qt.rect(labelXField.value, labelYField.value,
                                                  labelWidthField.value, labelHeightField.value)
                                visible: content.manualPlacement && textEditCheckbox.checked
                                onMoved: (x, y, width, height) => {
                                    labelXField.value = x;
                                    labelYField.value = y;
                                    labelWidthField.value = width;
                                    labelHeightField.value = height;
                                }
                            }

                            TextBox {
                                id: infoBox

                                objectName: "infoBox"
                                geometry: Qt.rect(infoXField.value, infoYField.value,
                                                  infoWidthField.value, infoHeightField.value)
                                visible: content.manualPlacement && textEditCheckbox.checked
                                onMoved: (x, y, width, height) => {
                                    infoXField.value = x;
                                    infoYField.value = y;
                                    infoWidthField.value = width;
                                    infoHeightField.value = height;
                                }
                            }

                            TextBox {
                                id: faultsBox

                                objectName: "faultsBox"
                                geometry: Qt.rect(faultsXField.value, faultsYField.value, 48, 28)
                                resizable: false
                                visible: !content.automaticPlacement && textEditCheckbox.checked
                                onMoved: (x, y) => {
                                    faultsXField.value = x;
                                    faultsYField.value = y;
                                }
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignVCenter
                Layout.fillWidth: false
                // List rows report a generous implicit width: the preview keeps at least half.
                Layout.preferredWidth: Math.min(Math.max(textEditCheckbox.implicitWidth, manualCheckbox.implicitWidth,
                                                         errorsCheckbox.implicitWidth),
                                                content.width / 2)
                spacing: 0

                EM.CheckBox {
                    id: textEditCheckbox

                    objectName: "textEditCheckbox"
                    Layout.fillWidth: true
                    leftCheckbox: true
                    text: qsTr("Редактирование позиций")
                    checked: true
                    visible: !content.automaticPlacement
                }

                EM.CheckBox {
                    id: manualCheckbox

                    objectName: "manualCheckbox"
                    Layout.fillWidth: true
                    leftCheckbox: true
                    text: qsTr("Ручной режим")
                }

                EM.CheckBox {
                    id: errorsCheckbox

                    objectName: "errorsCheckbox"
                    Layout.fillWidth: true
                    leftCheckbox: true
                    text: qsTr("Оповещения")
                    checked: true
                }

                Controls.Label {
                    Layout.fillWidth: true
                    leftPadding: 16
                    rightPadding: 16
                    color: Material.secondaryTextColor
                    text: qsTr("Масштаб:") + " " + Math.round(scaleSlider.value * 100) + "%"
                }

                Controls.Slider {
                    id: scaleSlider

                    objectName: "scaleSlider"
                    Layout.fillWidth: true
                    leftPadding: 16
                    rightPadding: 16
                    from: 1
                    to: 6
                    value: 1
                }
            }
        }

        EM.TextField {
            id: nameField

            objectName: "nameField"
            Layout.fillWidth: true
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            label: qsTr("Название")
            text: content.known ? String(content.model.name) : ""
        }

        EM.MenuField {
            id: shapeField

            objectName: "shapeField"
            Layout.fillWidth: true
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            label: qsTr("Форма")
            textRole: "text"
            model: content.shapeEntries
            selectedIndex: -1
        }

        FluidControls.CaptionLabel {
            level: 2
            leftPadding: 16
            color: Material.accent
            text: qsTr("Параметры формы")
        }

        GridLayout {
            Layout.fillWidth: true
            columns: width >= 400 ? 2 : 1
            rowSpacing: 16
            columnSpacing: 16

            EM.Spinbox {
                id: rotationField

                objectName: "rotationField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Поворот")
                minimumValue: -360
                maximumValue: 360
                value: content.storedParameters.rotation !== undefined ? Number(content.storedParameters.rotation) : 0
            }

            EM.Spinbox {
                id: sizeField

                objectName: "sizeField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                visible: content.currentShape === ZonesListModel.ShapeDot
                label: qsTr("Размер")
                minimumValue: 0
                maximumValue: Math.min(content.zoneWidth, content.zoneHeight)
                value: content.storedParameters.size !== undefined ? Number(content.storedParameters.size) : 16
            }

            FluidControls.ListItem {
                id: textColorField

                objectName: "textColorField"
                Layout.fillWidth: true
                visible: content.currentShape === ZonesListModel.ShapeDot
                text: qsTr("Цвет текста")
                subText: qsTr("Нажмите, чтобы изменить")
                leftItem: Rectangle {
                    width: 24
                    height: 24
                    radius: 12
                    border.width: 1
                    border.color: "black"
                    color: content.textColor
                }
                onClicked: colorPicker.pickColor(textColorField, textColorField.width, textColorField.height / 2,
                                                 color => content.textColor = color)
            }

            FluidControls.ListItem {
                id: imagePathField

                objectName: "imagePathField"
                Layout.fillWidth: true
                visible: content.currentShape === ZonesListModel.ShapeImage
                text: qsTr("Путь к изображению")
                subText: content.chosenImage === "" ? qsTr("<Без изменения>") : content.chosenImage
                onClicked: fileDialog.open()
            }
        }

        EM.MenuField {
            id: textShapeField

            objectName: "textShapeField"
            Layout.fillWidth: true
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            label: qsTr("Расположение текста")
            textRole: "text"
            model: content.textShapeEntries
            selectedIndex: -1
        }

        EM.Spinbox {
            id: textSizeField

            objectName: "textSizeField"
            errorTally: content
            Layout.fillWidth: true
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            visible: content.manualPlacement
            label: qsTr("Размер текста")
            minimumValue: 6
            maximumValue: 140
            value: content.known ? Number(content.model.maxTextSize) : 6
        }

        FluidControls.CaptionLabel {
            visible: content.manualPlacement
            level: 2
            leftPadding: 16
            color: Material.accent
            text: qsTr("Название и режим")
        }

        GridLayout {
            Layout.fillWidth: true
            visible: content.manualPlacement
            columns: width >= 400 ? 2 : 1
            rowSpacing: 16
            columnSpacing: 16

            EM.Spinbox {
                id: labelXField

                objectName: "labelXField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: "X"
                minimumValue: 0
                maximumValue: Math.ceil(content.zoneWidth - labelWidthField.value)
                value: Number(content.storedLabel.x)
            }
            EM.Spinbox {
                id: labelYField

                objectName: "labelYField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: "Y"
                minimumValue: 0
                maximumValue: Math.ceil(content.zoneHeight - labelHeightField.value)
                value: Number(content.storedLabel.y)
            }
            EM.Spinbox {
                id: labelWidthField

                objectName: "labelWidthField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Ширина")
                minimumValue: 4
                maximumValue: Math.ceil(content.zoneWidth - labelXField.value)
                value: content.storedLabel.width > 0 ? Number(content.storedLabel.width) : content.zoneWidth
            }
            EM.Spinbox {
                id: labelHeightField

                objectName: "labelHeightField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Высота")
                minimumValue: 4
                maximumValue: Math.ceil(content.zoneHeight - labelYField.value)
                value: content.storedLabel.height > 0 ? Number(content.storedLabel.height) : content.zoneHeight / 2
            }
        }

        FluidControls.CaptionLabel {
            visible: content.manualPlacement
            level: 2
            leftPadding: 16
            color: Material.accent
            text: qsTr("Информация")
        }

        GridLayout {
            Layout.fillWidth: true
            visible: content.manualPlacement
            columns: width >= 400 ? 2 : 1
            rowSpacing: 16
            columnSpacing: 16

            EM.Spinbox {
                id: infoXField

                objectName: "infoXField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: "X"
                minimumValue: 0
                maximumValue: Math.ceil(content.zoneWidth - infoWidthField.value)
                value: Number(content.storedInfo.x)
            }
            EM.Spinbox {
                id: infoYField

                objectName: "infoYField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: "Y"
                minimumValue: 0
                maximumValue: Math.ceil(content.zoneHeight - infoHeightField.value)
                value: Number(content.storedInfo.y)
            }
            EM.Spinbox {
                id: infoWidthField

                objectName: "infoWidthField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Ширина")
                minimumValue: 4
                maximumValue: Math.ceil(content.zoneWidth - infoXField.value)
                value: content.storedInfo.width > 0 ? Number(content.storedInfo.width) : content.zoneWidth / 2
            }
            EM.Spinbox {
                id: infoHeightField

                objectName: "infoHeightField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: qsTr("Высота")
                minimumValue: 4
                maximumValue: Math.ceil(content.zoneHeight - infoYField.value)
                value: content.storedInfo.height > 0 ? Number(content.storedInfo.height)
                                                     : Math.max(content.zoneHeight / 4, 16)
            }
        }

        FluidControls.CaptionLabel {
            visible: !content.automaticPlacement
            level: 2
            leftPadding: 16
            color: Material.accent
            text: qsTr("Оповещения")
        }

        GridLayout {
            Layout.fillWidth: true
            visible: !content.automaticPlacement
            columns: width >= 400 ? 2 : 1
            rowSpacing: 16
            columnSpacing: 16

            EM.Spinbox {
                id: faultsXField

                objectName: "faultsXField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: "X"
                value: Number(content.storedFaults.x)
            }
            EM.Spinbox {
                id: faultsYField

                objectName: "faultsYField"
                errorTally: content
                Layout.fillWidth: true
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                label: "Y"
                value: Number(content.storedFaults.y)
            }
        }

        EM.ColorPickerDialog {
            id: colorPicker
        }

        Dialogs.FileDialog {
            id: fileDialog

            objectName: "imageFileDialog"
            title: qsTr("Выберите изображение")
            nameFilters: [qsTr("Изображения (*.jpg *.png *.bmp *.jpeg *.svg)")]
            fileMode: Dialogs.FileDialog.OpenFile
            currentFolder: StandardPaths.writableLocation(StandardPaths.DownloadLocation)
            onAccepted: content.chosenImage = selectedFile.toString()
        }
    }

    // A box over the preview that places a text or the fault marker: dragged, and resized
    // where allowed, inside the zone; a tap toggles its selection, and only a selected box
    // moves.
    component TextBox: Rectangle {
        id: box

        property rect geometry
        property bool resizable: true
        property bool selected: true

        signal moved(real x, real y, real width, real height)

        x: geometry.x
        y: geometry.y
        width: geometry.width
        height: geometry.height
        color: Qt.rgba(0.129, 0.588, 0.953, 0.3)
        border.width: 1
        border.color: Material.color(Material.Blue, Material.Shade500)
        opacity: selected ? 1 : 0.5

        TileControl {
            canvas: previewTile
            selected: box.selected
            editable: box.selected
            enableResizing: box.resizable
            enableSnapping: false
            onChangeSelected: selected => box.selected = selected
            onChanged: () => {
                box.moved(box.x, box.y, box.width, box.height);
                // The editors may have clamped: the box takes their values again.
                box.x = Qt.binding(() => box.geometry.x);
                box.y = Qt.binding(() => box.geometry.y);
                box.width = Qt.binding(() => box.geometry.width);
                box.height = Qt.binding(() => box.geometry.height);
            }
        }
    }
}
