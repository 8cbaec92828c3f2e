import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import VuraroduRozovedo as EM
import controls 1.0
import QuaternionHelper 1.0

// The properties of one 3D item: name, transform, opacity, its zone or button binding and
// its press actions. Edits stay in the dialog; what another station saves meanwhile reaches
// every field not edited here, and "Ок" sends the fields edited here as one change (the
// rotation, the binding and the press actions each whole). The scene follows when the server
// publishes the item. The dialog closes once the server took the change; a refusal, no answer
// or a lost connection leaves it open with the edits and the reason.
EM.Dialog {
    id: dialog
    objectName: "view3DItemEdit"

    property string uid: ""
    property var model: ({})
    readonly property vector3d rotationAngles: {
        const rotation = model ? model.rotation : undefined
        return rotation ? Quat.getEulerAngles(rotation) : Qt.vector3d(0, 0, 0)
    }

    title: qsTr("Свойства 3D объекта")
    positiveButtonText: qsTr("Ок")
    negativeButtonText: qsTr("Отмена")
    // Nor while the connection is down: the dialog keeps the edits until it is back.
    positiveButton.enabled: item !== null && !item.hasError && item.connected
    closesOnAnswer: true

    // Three number fields in a row: position, rotation or scale.
    component TripleRow: Row {
        id: tripleRow

        property var labels: []
        property var values: [0, 0, 0]
        readonly property var fields: [first, second, third]

        width: parent.width
        spacing: 16

        EM.Spinbox {
            id: first
            width: (tripleRow.width - 32) / 3
            label: tripleRow.labels[0]
            decimals: 6
            value: tripleRow.values[0]
        }
        EM.Spinbox {
            id: second
            width: (tripleRow.width - 32) / 3
            label: tripleRow.labels[1]
            decimals: 6
            value: tripleRow.values[1]
        }
        EM.Spinbox {
            id: third
            width: (tripleRow.width - 32) / 3
            label: tripleRow.labels[2]
            decimals: 6
            value: tripleRow.values[2]
        }
    }

    Item {
        id: content
        objectName: "view3DItemEditContent"

        // A number past its field's limits stays marked, and "Ок" waits until none is.
        readonly property bool hasError: targetField.hasError || opacityField.hasError
                                         || [positionRow, rotationRow, scaleRow].some(
                                             row => row.fields.some(field => field.hasError))
        // The connection is up: OK waits for it, the edits kept.
        readonly property bool connected: merge.connected
        readonly property alias nameField: nameField
        readonly property alias positionFields: positionRow
        readonly property alias rotationFields: rotationRow
        readonly property alias scaleFields: scaleRow
        readonly property alias opacityField: opacityField
        readonly property alias opacitySlider: opacitySlider
        readonly property alias proxyTypeField: proxyTypeField
        readonly property alias targetField: targetField
        readonly property alias colourBox: colourBox
        readonly property alias pressActionsRepeater: pressActionsRepeater
        readonly property var proxyTypes: ["", "zone", "button"]
        readonly property string proxyType: proxyTypes[Math.max(0, proxyTypeField.selectedIndex)]
        readonly property var actionsModel: [
            { "name": "set_camera", "text": qsTr("Выбрать камеру") },
            { "name": "set_camera_by_zone", "text": qsTr("Выбрать камеру для зоны") }
        ]

        function proxyIndexOf(type) {
            return type === "zone" ? 1 : type === "button" ? 2 : 0
        }

        function aboutToShow() {
            dialog.model = view3DItemsListModel.getByUid(dialog.uid)
            merge.start()
        }

        // True once the change is sent; `answer` then hears the refusal, "" once taken.
        function accept(answer) {
            const changes = merge.changes()
            if (Object.keys(changes).length === 0)
                return false
            const answered = merge.answering(answer)
            const shown = shownFields()
            const item = {}
            for (const key of ["name", "opacity", "x", "y", "z", "scaleX", "scaleY", "scaleZ", "useProxyColor"]) {
                if (changes[key] !== undefined)
                    item[key] = shown[key]
            }
            if (changes.rotation !== undefined)
                item.rotation = Quat.fromEulerAngles(Qt.vector3d(shown.rotation.x, shown.rotation.y, shown.rotation.z))
            if (changes.proxy !== undefined) {
                const proxy = JSON.parse(shown.proxy)
                item.proxyType = proxy[0]
                item.proxyUid = proxy[1]
            }
            if (changes.pressActions !== undefined)
                item.pressActions = pressActionsRepeater.editableModel
            view3DItemsListModel.change(dialog.uid, item, (stored, refusal) => answered(stored ? "" : refusal))
            return true
        }

        // What the fields show of a number: as many decimals as they hold.
        function rounded(value, decimals) {
            return Number(Number(value ?? 0).toFixed(decimals))
        }

        function actionsOf(entries) {
            return (entries ?? []).map(entry => ({ "name": entry.name ?? "", "parameters": entry.parameters ?? {} }))
        }

        // The item's fields as the dialog shows them.
        function recordOf(item) {
            if (!item || item.uid === undefined)
                return {}
            const angles = item.rotation ? Quat.getEulerAngles(item.rotation) : Qt.vector3d(0, 0, 0)
            return {
                "name": String(item.name ?? ""),
                "opacity": rounded(item.opacity, 3),
                "x": rounded(item.x, 6), "y": rounded(item.y, 6), "z": rounded(item.z, 6),
                "scaleX": rounded(item.scaleX, 6), "scaleY": rounded(item.scaleY, 6), "scaleZ": rounded(item.scaleZ, 6),
                "rotation": { "x": rounded(angles.x, 6), "y": rounded(angles.y, 6), "z": rounded(angles.z, 6) },
                "proxy": JSON.stringify([String(item.proxyType ?? ""), item.proxyType ? String(item.proxyUid ?? "") : ""]),
                "useProxyColor": !!item.useProxyColor,
                "pressActions": JSON.stringify(actionsOf(item.pressActions))
            }
        }

        function shownFields() {
            const target = proxyType !== "" && targetField.selectedIndex >= 0
                         ? targetField.get(targetField.selectedIndex) : null
            return {
                "name": nameField.text,
                "opacity": opacityField.value,
                "x": positionRow.fields[0].value, "y": positionRow.fields[1].value, "z": positionRow.fields[2].value,
                "scaleX": scaleRow.fields[0].value, "scaleY": scaleRow.fields[1].value, "scaleZ": scaleRow.fields[2].value,
                "rotation": { "x": rotationRow.fields[0].value, "y": rotationRow.fields[1].value,
                              "z": rotationRow.fields[2].value },
                "proxy": JSON.stringify([proxyType, target ? String(target.uid) : ""]),
                "useProxyColor": colourBox.checked,
                "pressActions": JSON.stringify(pressActionsRepeater.editableModel)
            }
        }

        function takeIn(values) {
            if (values.name !== undefined)
                nameField.text = values.name
            if (values.opacity !== undefined)
                opacityField.value = values.opacity
            const rows = [[positionRow, ["x", "y", "z"]], [scaleRow, ["scaleX", "scaleY", "scaleZ"]]]
            for (const [row, keys] of rows) {
                for (let i = 0; i < 3; ++i) {
                    if (values[keys[i]] !== undefined)
                        row.fields[i].value = values[keys[i]]
                }
            }
            if (values.rotation !== undefined) {
                const axes = ["x", "y", "z"]
                for (let i = 0; i < 3; ++i) {
                    if (values.rotation[axes[i]] !== undefined)
                        rotationRow.fields[i].value = values.rotation[axes[i]]
                }
            }
            if (values.proxy !== undefined) {
                const proxy = JSON.parse(values.proxy)
                proxyTypeField.selectedIndex = proxyIndexOf(proxy[0])
                targetObserver.followValue = proxy[1]
            }
            if (values.useProxyColor !== undefined)
                colourBox.checked = values.useProxyColor
            if (values.pressActions !== undefined)
                pressActionsRepeater.editableModel = JSON.parse(values.pressActions)
        }

        FieldMerge {
            id: merge
            editor: "3D item"

            // Null once another station removed the item: the merge then holds its fields as the
            // server last held them, and the dialog says it is gone.
            server: {
                const item = liveItem.item
                return !!item && item.uid !== undefined ? content.recordOf(item) : null
            }
            fields: content.shownFields
            subject: qsTr("3D объект «%1»").arg(dialog.model.name ?? "")
            // The item as the server names it now: another station may have renamed it.
            subjectOf: record => qsTr("3D объект «%1»").arg(record.name ?? dialog.model.name ?? "")
            labels: ({ "name": qsTr("Название"), "opacity": qsTr("Видимость"), "x": "X", "y": "Y", "z": "Z",
                       "scaleX": qsTr("X масштаб"), "scaleY": qsTr("Y масштаб"), "scaleZ": qsTr("Z масштаб"),
                       "rotation": qsTr("Вращение"), "proxy": qsTr("Ассоциация"),
                       "useProxyColor": qsTr("Использовать цвет ассоциации"),
                       "pressActions": qsTr("Действия при нажатии") })
            onTakeIn: values => content.takeIn(values)
        }

        // The item as the server last published it.
        EM.ModelItemObserver {
            id: liveItem

            sourceModel: view3DItemsListModel
            followRoleName: "uid"
            followValue: dialog.model.uid ?? ""
            roles: ["uid", "name", "opacity", "x", "y", "z", "scaleX", "scaleY", "scaleZ", "rotation",
                    "proxyType", "proxyUid", "useProxyColor", "pressActions"]
        }

        width: parent ? parent.width : implicitWidth
        implicitWidth: dialog.implicitWidth - dialog.leftPadding - dialog.rightPadding
        implicitHeight: fields.implicitHeight
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined

        // A positioner's implicit size is its own: the column sits in an item that the dialog
        // can size by.
        Column {
            id: fields
            width: parent.width
            spacing: 16

            Controls.Label {
                objectName: "goneItemLabel"
                width: parent.width
                visible: merge.gone
                wrapMode: Text.Wrap
                color: Material.color(Material.Red, Material.Shade600)
                text: qsTr("3D объекта нет на сервере: он удалён на другой станции. Изменения не будут сохранены.")
            }

            EM.TextField {
                id: nameField
                objectName: "view3DItemName"
                width: parent.width
                label: qsTr("Название")
                text: dialog.model.name ?? ""
            }

            TripleRow {
                id: positionRow
                labels: ["X", "Y", "Z"]
                values: [dialog.model.x ?? 0, dialog.model.y ?? 0, dialog.model.z ?? 0]
            }
            TripleRow {
                id: rotationRow
                labels: [qsTr("X вращение"), qsTr("Y вращение"), qsTr("Z вращение")]
                values: [dialog.rotationAngles.x, dialog.rotationAngles.y, dialog.rotationAngles.z]
            }
            TripleRow {
                id: scaleRow
                labels: [qsTr("X масштаб"), qsTr("Y масштаб"), qsTr("Z масштаб")]
                values: [dialog.model.scaleX ?? 0, dialog.model.scaleY ?? 0, dialog.model.scaleZ ?? 0]
            }

            RowLayout {
                width: parent.width
                height: opacityField.implicitHeight + 8
                spacing: 16

                EM.Spinbox {
                    id: opacityField
                    objectName: "view3DItemOpacity"
                    Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                    label: qsTr("Видимость")
                    decimals: 3
                    minimumValue: 0
                    maximumValue: 1
                    value: dialog.model.opacity ?? 0
                }
                Controls.Slider {
                    id: opacitySlider
                    objectName: "view3DItemOpacitySlider"
                    Layout.fillWidth: true
                    Layout.preferredHeight: opacityField.implicitHeight
                    Layout.alignment: Qt.AlignVCenter
                    from: 0
                    to: 1
                    value: opacityField.value
                    onMoved: opacityField.value = value
                }
            }

            EM.MenuField {
                id: proxyTypeField
                objectName: "view3DItemProxyType"
                width: parent.width
                label: qsTr("Ассоциация")
                model: [qsTr("Нет"), qsTr("Зона"), qsTr("Кнопка")]
                selectedIndex: content.proxyIndexOf(dialog.model.proxyType)
            }

            EM.MenuFieldWithSearch {
                id: targetField
                objectName: "view3DItemProxyTarget"

                readonly property bool zone: content.proxyType === "zone"

                width: parent.width
                visible: content.proxyType !== ""
                label: zone ? qsTr("Ассоциировать с зоной") : qsTr("Ассоциировать с кнопкой")
                textRole: "name"
                model: zone ? sortedZones : sortedButtons
                selectedIndex: targetObserver.currentIndex
                hasError: visible && selectedIndex === -1
                onSelectedIndexChanged: {
                    if (selectedIndex === -1)
                        selectedText = ""
                }
                list.section.property: "partUid"
                list.section.criteria: ViewSection.FullString
                list.section.delegate: FluidControls.Subheader {
                    id: sectionHeading

                    // Through the context property "section": a heading the list takes back
                    // from its cache for another part gets the new uid only there (a required
                    // property would keep the part it was made for).
                    readonly property string partUid: typeof section === "string" ? section : ""

                    objectName: "view3DItemProxyTargetSection"
                    width: ListView.view ? ListView.view.width : implicitWidth
                    leftPadding: 16
                    rightPadding: 16
                    color: targetField.Material.accentColor
                    text: sectionPart.item && sectionPart.item.name !== undefined
                          ? String(sectionPart.item.name) : ""

                    EM.ModelItemObserver {
                        id: sectionPart
                        sourceModel: shopPartsListModel
                        followRoleName: "uid"
                        followValue: sectionHeading.partUid
                        roles: ["name"]
                        followItemAfterSort: true
                    }
                }

                EM.ModelItemObserver {
                    id: targetObserver
                    sourceModel: targetField.model
                    followRoleName: "uid"
                    followValue: dialog.model.proxyUid ?? ""
                    followItemAfterSort: true
                }
            }

            SortFilterProxyModel {
                id: sortedZones
                sourceModel: zonesListModel
                sorters: RoleSorter { roleName: "sort" }
            }
            SortFilterProxyModel {
                id: sortedButtons
                sourceModel: buttonsListModel
                sorters: RoleSorter { roleName: "sort" }
            }

            Column {
                width: parent.width
                visible: content.proxyType !== ""

                EM.CheckBox {
                    id: colourBox
                    objectName: "view3DItemUseProxyColor"
                    width: parent.width
                    text: qsTr("Использовать цвет ассоциации")
                    checked: dialog.model.useProxyColor ?? false
                }
                FluidControls.ThinDivider {
                    width: parent.width
                }
            }

            FluidControls.CaptionLabel {
                level: 2
                text: qsTr("Действия при нажатии")
                color: Material.secondaryTextColor
                leftPadding: 16
                topPadding: 16
            }

            Repeater {
                id: pressActionsRepeater

                // Edited in place and then assigned to itself, so the cards are made anew.
                property var editableModel: (dialog.model.pressActions ?? []).map(
                                                entry => ({ "name": entry.name ?? "",
                                                            "parameters": entry.parameters ?? {} }))

                function changed() {
                    editableModel = editableModel
                }

                model: editableModel

                FluidControls.Card {
                    id: card

                    required property var modelData
                    required property int index

                    objectName: "view3DItemAction" + index
                    width: fields.width
                    height: actionColumn.implicitHeight + removeButton.height + 8

                    Controls.ToolButton {
                        id: removeButton
                        objectName: "view3DItemActionRemove"
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 4
                        display: Controls.AbstractButton.IconOnly
                        text: qsTr("Удалить")
                        icon.source: FluidControls.Utils.iconUrl("navigation/close")
                        Controls.ToolTip.text: text
                        Controls.ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
                        Controls.ToolTip.visible: Qt.styleHints.useHoverEffects ? hovered : pressed
                        onClicked: {
                            pressActionsRepeater.editableModel.splice(card.index, 1)
                            pressActionsRepeater.changed()
                        }
                    }

                    Column {
                        id: actionColumn
                        anchors.top: removeButton.bottom
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        visible: actionField.selectedIndex >= 0 || card.modelData.name === ""
                        spacing: 16

                        EM.MenuField {
                            id: actionField
                            objectName: "view3DItemActionKind"
                            width: parent.width
                            label: qsTr("Действие")
                            textRole: "text"
                            model: content.actionsModel
                            selectedIndex: card.modelData.name === "set_camera" ? 0
                                         : card.modelData.name === "set_camera_by_zone" ? 1 : -1
                            onItemSelected: index => {
                                pressActionsRepeater.editableModel[card.index].name = content.actionsModel[index].name
                                pressActionsRepeater.changed()
                            }
                        }

                        ItemPickerWithSearch {
                            id: targetPicker

                            readonly property bool camera: card.modelData.name === "set_camera"
                            readonly property var parameters: card.modelData.parameters ?? {}

                            width: parent.width
                            visible: camera || card.modelData.name === "set_camera_by_zone"
                            model: camera ? view3DCameraPointsListModel : zonesListModel
                            textRole: "name"
                            selectorRole: "uid"
                            selector: (camera ? parameters.camera : parameters.zone) ?? ""
                            label: camera ? qsTr("Камера") : qsTr("Зона")
                            onSelectedItemChanged: {
                                if (!visible)
                                    return
                                const value = selectedItem ? String(selectedItem.uid) : ""
                                const key = camera ? "camera" : "zone"
                                const current = parameters[key] ?? ""
                                if (value === current && Object.keys(parameters).length === 1)
                                    return
                                const replaced = {}
                                replaced[key] = value
                                pressActionsRepeater.editableModel[card.index].parameters = replaced
                                pressActionsRepeater.changed()
                            }
                        }

                        Item {
                            width: 1
                            height: 1
                        }
                    }
                }
            }

            Controls.Button {
                objectName: "view3DItemActionAdd"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                highlighted: true
                text: qsTr("Добавить")
                icon.source: FluidControls.Utils.iconUrl("content/add")
                onClicked: {
                    pressActionsRepeater.editableModel.push({ "name": "", "parameters": {} })
                    pressActionsRepeater.changed()
                }
            }
        }
    }
}
