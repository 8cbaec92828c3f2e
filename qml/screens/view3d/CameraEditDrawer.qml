import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import VuraroduRozovedo as EM
import controls 1.0
import blueprints 1.0

// The editor of one saved camera point of the 3D view, at the bottom of the window: its name,
// the view (target, distance, pitch, yaw, field of view) previewed at once on the scene camera,
// the limits operators may move in while the point is active, its parent, and the zones, model
// opacities, indicators and buttons bound to it. Nothing is stored until "Сохранить", which
// sends the whole point in one change, with the server's latest for every field not edited
// here (each list whole); any other way of closing stores nothing. What another station
// saves meanwhile reaches every field not edited here. The drawer closes once the server took
// the save; a refusal, no answer or a lost connection leaves it open with the edits and the
// reason.
Controls.Drawer {
    id: drawer
    objectName: "cameraEditDrawer"

    property string uid: ""
    readonly property alias model: observer.item
    required property var camera
    // The working copies of the point's four lists, which the sections below edit in place.
    property var zones: []
    property var opacityOverrides: []
    property var indicators: []
    property var buttons: []
    // The stored point as it was when the drawer opened: the fields start from it, so that a
    // publication while the drawer is open does not undo what the operator typed.
    property var openedRecord: ({})
    // A save of this showing waits for the server's answer.
    readonly property bool saving: d.waiting !== 0
    // Why the last save of this showing was not kept; empty otherwise.
    readonly property string refusal: d.refusal

    readonly property alias previewBox: previewBox
    readonly property alias saveButton: saveButton
    readonly property alias editArea: editArea
    readonly property Item editColumn: loader.item

    // "Сохранить": the point is sent and the drawer waits for the answer; a second press while
    // it waits does nothing.
    function save() {
        if (saving)
            return
        d.refusal = ""
        if (!loader.item) {
            close()
            return
        }
        const showing = d.showing
        const save = ++d.saves
        d.waiting = save
        const sent = loader.item.save(function (refusal) {
            if (showing !== d.showing || d.waiting !== save)
                return
            d.waiting = 0
            if (refusal === undefined || refusal === null || String(refusal) === "")
                drawer.close()
            else
                d.refusal = String(refusal)
        })
        if (sent !== true && d.waiting === save) {
            d.waiting = 0
            close()
        }
    }

    QtObject {
        id: d

        property int showing: 0
        property int saves: 0
        // The number of the save that waits; 0 while none does.
        property int waiting: 0
        property string refusal: ""
    }

    function copyList(list) {
        return list ? JSON.parse(JSON.stringify(list)) : []
    }

    // The lists from the stored point again, so that edits closed without saving are gone.
    function resetLists() {
        const record = model
        zones = copyList(record ? record.zones : [])
        opacityOverrides = copyList(record ? record.opacityOverrides : [])
        indicators = copyList(record ? record.indicators : [])
        buttons = copyList(record ? record.buttons : [])
    }

    // Edited in place, then assigned to itself, so that everything bound to it hears of it.
    function appendTo(listName, entry) {
        drawer[listName].push(entry)
        drawer[listName] = drawer[listName]
    }
    function replaceIn(listName, index, entry) {
        drawer[listName].splice(index, 1, entry)
        drawer[listName] = drawer[listName]
    }
    function removeFrom(listName, index) {
        drawer[listName].splice(index, 1)
        drawer[listName] = drawer[listName]
    }

    // Where the entry a dialog was opened on stands in the working list now: another
    // station's change taken in while the dialog is open moves the rows, and a row would name
    // another entry. An entry is known by its target's uid; two on one target are told apart
    // by what they hold. -1 once that change has dropped it.
    function indexOfEntry(listName, opened) {
        const list = drawer[listName]
        const uid = String(opened.uid)
        const held = JSON.stringify(opened)
        let found = -1
        for (let i = 0; i < list.length; ++i) {
            if (String(list[i].uid) !== uid)
                continue
            if (JSON.stringify(list[i]) === held)
                return i
            if (found < 0)
                found = i
        }
        return found
    }
    // A dialog's OK: a new entry is added; the entry opened on is replaced wherever it stands,
    // and one that another station dropped meanwhile comes back with the edits, the operator
    // told.
    function putEntry(listName, opened, entry, listTitle) {
        if (!opened) {
            appendTo(listName, entry)
            return
        }
        const at = indexOfEntry(listName, opened)
        if (at >= 0) {
            replaceIn(listName, at, entry)
            return
        }
        appendTo(listName, entry)
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(qsTr("%1: другая станция удалила эту запись, она добавлена снова с вашими изменениями")
                          .arg(listTitle))
    }
    // The copy of the list's entry at that row that a dialog opens on.
    function entryAt(listName, index) {
        return copyList([drawer[listName][index]])[0]
    }

    modal: true
    // Escape reaches a popup that has the focus.
    focus: true
    dim: false
    edge: Qt.BottomEdge
    closePolicy: Controls.Popup.CloseOnPressOutside | Controls.Popup.CloseOnEscape
    dragMargin: 0
    padding: 0
    clip: true
    interactive: false
    height: Math.min(implicitHeight, Math.floor((parent ? parent.height : 0) / 2))
    opacity: previewBox.checked ? 0.5 : 1

    onAboutToShow: {
        openedRecord = model ? Object.assign({}, model) : ({})
        resetLists()
        loader.active = true
        loader.visible = true
        editArea.contentY = 0
        interactive = true
    }
    onAboutToHide: {
        interactive = false
        loader.visible = false
    }
    onClosed: {
        // An answer that comes later belongs to a showing that is over.
        ++d.showing
        d.waiting = 0
        d.refusal = ""
        loader.active = false
        interactive = false
    }

    EM.ModelItemObserver {
        id: observer
        sourceModel: view3DCameraPointsListModel
        followRoleName: "uid"
        followValue: drawer.uid
        followItemAfterSort: true
    }

    // The working lists start from the stored point when the drawer opens; from then on the
    // field merge brings in another station's change of a list not edited here, and leaves
    // one edited here alone.

    contentItem: Item {
        implicitHeight: editArea.implicitHeight + Math.max(saveButton.height, previewBox.height)
                        + (refusalLabel.visible ? refusalLabel.implicitHeight : 0) + 32
        implicitWidth: editArea.implicitWidth

        EM.CheckBox {
            id: previewBox
            objectName: "cameraEditPreview"

            anchors.top: parent.top
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.right: saveButton.left
            anchors.rightMargin: 16
            text: qsTr("Предпросмотр")
        }

        Controls.Button {
            id: saveButton
            objectName: "cameraEditSave"

            anchors.top: parent.top
            anchors.right: parent.right
            anchors.rightMargin: 4
            flat: true
            highlighted: true
            icon.source: FluidControls.Utils.iconUrl("content/save")
            text: qsTr("Сохранить")
            // A number past its field's limits stays marked and the camera is not saved meanwhile.
            enabled: (!loader.item || loader.item.fieldsInError === 0) && !drawer.saving
            onClicked: drawer.save()
        }

        Controls.Label {
            id: refusalLabel
            objectName: "cameraEditRefusal"

            anchors.top: previewBox.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            height: visible ? implicitHeight : 0
            text: drawer.refusal
            visible: drawer.refusal !== ""
            wrapMode: Text.Wrap
            color: drawer.Material.color(Material.Red)
        }

        FluidControls.ThinDivider {
            anchors.top: refusalLabel.bottom
            anchors.left: parent.left
            anchors.right: parent.right
        }

        Flickable {
            id: editArea
            objectName: "cameraEditArea"

            anchors.top: refusalLabel.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            clip: true
            implicitWidth: container.implicitWidth
            implicitHeight: container.implicitHeight
            contentWidth: width
            contentHeight: container.implicitHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            Controls.ScrollBar.vertical: scrollBar

            Item {
                id: container
                width: editArea.width
                implicitHeight: loader.implicitHeight + 32

                Loader {
                    id: loader
                    y: 16
                    width: container.width
                    active: false
                    focus: true
                    sourceComponent: editColumnComponent
                }
            }
        }

        Controls.ScrollBar {
            id: scrollBar
            anchors.top: editArea.top
            anchors.bottom: editArea.bottom
            anchors.right: editArea.right
            anchors.rightMargin: -(drawer.rightPadding + 16)
            width: 8
            orientation: Qt.Vertical
            policy: editArea.interactive ? Controls.ScrollBar.AlwaysOn : Controls.ScrollBar.AlwaysOff
        }
    }

    // A value with its limits and a slider over them. A limit counts once its editing has
    // finished: typing 20 over a maximum of 300 must not pull the value down to 2 on the way.
    component LimitedRow: RowLayout {
        id: limitedRow

        property string label
        property real lowerBound
        property real upperBound
        property real storedValue
        property real storedMinimum
        property real storedMaximum
        // The tally of the column that saves the row's numbers.
        property var errorTally: null
        // The limits in effect; a stored limit outside the bounds or the other limit is shown
        // where it can be.
        property real minimum: Math.min(Math.max(storedMinimum, lowerBound), upperBound)
        property real maximum: Math.min(Math.max(storedMaximum, minimum), upperBound)
        readonly property alias valueField: valueField
        readonly property alias minimumField: minimumField
        readonly property alias maximumField: maximumField
        readonly property alias slider: slider

        // Until then the fields take their stored values; a clamp before would overwrite them.
        property bool ready: false

        signal previewed(real value)

        function clamp(value) {
            return Math.min(maximum, Math.max(minimum, value))
        }
        function commitLimits() {
            minimum = minimumField.value
            maximum = maximumField.value
        }

        width: parent ? parent.width : implicitWidth
        spacing: 8

        onMinimumChanged: {
            if (ready)
                valueField.value = clamp(valueField.value)
        }
        onMaximumChanged: {
            if (ready)
                valueField.value = clamp(valueField.value)
        }
        Component.onCompleted: ready = true

        EM.Spinbox {
            id: valueField
            Layout.preferredWidth: 128
            Layout.alignment: Qt.AlignTop | Qt.AlignHCenter
            errorTally: limitedRow.errorTally
            label: limitedRow.label
            decimals: 3
            minimumValue: limitedRow.minimum
            maximumValue: limitedRow.maximum
            value: limitedRow.clamp(limitedRow.storedValue)
            onValueChanged: limitedRow.previewed(value)
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }
        EM.Spinbox {
            id: minimumField
            Layout.preferredWidth: 128
            Layout.alignment: Qt.AlignTop | Qt.AlignHCenter
            errorTally: limitedRow.errorTally
            label: qsTr("Минимум")
            decimals: 3
            minimumValue: limitedRow.lowerBound
            maximumValue: limitedRow.maximum
            value: limitedRow.minimum
            onAccepted: limitedRow.commitLimits()
            onActiveFocusChanged: {
                if (!activeFocus)
                    limitedRow.commitLimits()
            }
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }
        EM.Spinbox {
            id: maximumField
            Layout.preferredWidth: 128
            Layout.alignment: Qt.AlignTop | Qt.AlignHCenter
            errorTally: limitedRow.errorTally
            label: qsTr("Максимум")
            decimals: 3
            minimumValue: limitedRow.minimum
            maximumValue: limitedRow.upperBound
            value: limitedRow.maximum
            onAccepted: limitedRow.commitLimits()
            onActiveFocusChanged: {
                if (!activeFocus)
                    limitedRow.commitLimits()
            }
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }
        Controls.Slider {
            id: slider
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter | Qt.AlignHCenter
            from: limitedRow.minimum
            to: limitedRow.maximum
            onMoved: valueField.value = limitedRow.clamp(value)

            Binding on value {
                value: valueField.value
            }
        }
    }

    // A value with fixed bounds and a slider over them.
    component BoundedRow: RowLayout {
        id: boundedRow

        property string label
        property int decimals: 0
        property real lowerBound
        property real upperBound
        property real storedValue
        // The tally of the column that saves the row's number.
        property var errorTally: null
        readonly property alias valueField: valueField
        readonly property alias slider: slider

        signal previewed(real value)

        width: parent ? parent.width : implicitWidth
        spacing: 8

        EM.Spinbox {
            id: valueField
            Layout.preferredWidth: 128
            Layout.alignment: Qt.AlignTop | Qt.AlignHCenter
            label: boundedRow.label
            errorTally: boundedRow.errorTally
            decimals: boundedRow.decimals
            minimumValue: boundedRow.lowerBound
            maximumValue: boundedRow.upperBound
            value: Math.min(boundedRow.upperBound, Math.max(boundedRow.lowerBound, boundedRow.storedValue))
            onValueChanged: boundedRow.previewed(value)
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }
        Controls.Slider {
            id: slider
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter | Qt.AlignHCenter
            from: boundedRow.lowerBound
            to: boundedRow.upperBound
            onMoved: valueField.value = value

            Binding on value {
                value: valueField.value
            }
        }
    }

    // One of the four lists bound to the point: a header, a caption while empty, a row per
    // entry with its delete button, and the add button.
    component AssociationSection: Column {
        id: section

        property string title
        property string emptyText
        property string addText
        // The drawer's working list this section edits.
        property string listName
        // The model whose row by "uid" names an entry, and the role that gives the title.
        property var targetModel: null
        property string titleRole: "name"
        property bool rowsClickable: true
        property var subtitle: function (entry, target) { return "" }
        readonly property var entries: drawer[listName]
        readonly property alias rows: rowsRepeater

        signal addClicked()
        signal rowClicked(int index)

        function uidOf(entry) {
            return typeof entry === "string" ? entry : (entry && entry.uid ? String(entry.uid) : "")
        }

        width: parent ? parent.width : implicitWidth

        FluidControls.Subheader {
            width: parent.width
            leftPadding: 16
            text: section.title
        }

        FluidControls.CaptionLabel {
            objectName: "cameraEditEmpty_" + section.listName
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: section.entries.length === 0
            text: section.emptyText
        }

        Repeater {
            id: rowsRepeater
            model: section.entries

            FluidControls.ListItem {
                id: entryRow

                required property var modelData
                required property int index
                readonly property var target: targetObserver.item

                objectName: "cameraEditRow_" + section.listName + "_" + index
                width: section.width
                text: target && target[section.titleRole] !== undefined ? String(target[section.titleRole]) : ""
                subText: section.subtitle(modelData, target)
                showDivider: true
                dividerInset: index === section.entries.length - 1 ? 0 : leftPadding
                rightPadding: 12
                hoverEnabled: section.rowsClickable
                onClicked: {
                    if (section.rowsClickable)
                        section.rowClicked(index)
                }
                Component.onCompleted: {
                    if (!section.rowsClickable)
                        background.color = "transparent"
                }

                rightItem: Item {
                    width: 24
                    height: 40

                    Controls.ToolButton {
                        objectName: "cameraEditRemove"
                        anchors.centerIn: parent
                        icon.source: FluidControls.Utils.iconUrl("action/delete")
                        onClicked: drawer.removeFrom(section.listName, entryRow.index)
                    }
                }

                EM.ModelItemObserver {
                    id: targetObserver
                    sourceModel: section.targetModel
                    followRoleName: "uid"
                    followValue: section.uidOf(entryRow.modelData)
                    followItemAfterSort: true
                }
            }
        }

        Controls.Button {
            objectName: "cameraEditAdd_" + section.listName
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            highlighted: true
            icon.source: FluidControls.Utils.iconUrl("content/add")
            text: section.addText
            onClicked: section.addClicked()
        }
    }

    Component {
        id: editColumnComponent

        Column {
            id: cameraEditColumn
            objectName: "cameraEditColumn"

            // The number fields shown marked: "Сохранить" waits until none is.
            property int fieldsInError: 0

            readonly property var record: drawer.openedRecord
            readonly property alias nameField: nameField
            readonly property alias targetXField: targetXField
            readonly property alias targetYField: targetYField
            readonly property alias targetZField: targetZField
            readonly property alias distanceRow: distanceRow
            readonly property alias pitchRow: pitchRow
            readonly property alias yawRow: yawRow
            readonly property alias fovRow: fovRow
            readonly property alias overshootRow: overshootRow
            readonly property alias parentCameraField: parentCameraField
            readonly property alias entityMenu: entityMenu
            readonly property alias zonesSection: zonesSection
            readonly property alias opacitySection: opacitySection
            readonly property alias indicatorsSection: indicatorsSection
            readonly property alias buttonsSection: buttonsSection
            readonly property alias opacityDialog: opacityDialog
            readonly property alias indicatorDialog: indicatorDialog
            readonly property alias buttonDialog: buttonDialog
            readonly property string partUid: drawer.model && drawer.model.partUid ? String(drawer.model.partUid) : ""

            function number(key, fallback) {
                const value = record ? record[key] : undefined
                return value === undefined || value === null || isNaN(Number(value)) ? fallback : Number(value)
            }

            function previewCentre() {
                drawer.camera.setViewCenter(Qt.vector3d(targetXField.value, targetYField.value,
                                                        targetZField.value))
            }

            readonly property var listNames: ["zones", "opacityOverrides", "indicators", "buttons"]

            // The point as the fields show it, a limit as typed; each list whole, as its text.
            function shownFields() {
                const shown = {
                    "name": nameField.text,
                    "targetX": targetXField.value,
                    "targetY": targetYField.value,
                    "targetZ": targetZField.value,
                    "distance": distanceRow.valueField.value,
                    "minDistance": distanceRow.minimumField.value,
                    "maxDistance": distanceRow.maximumField.value,
                    "pitch": pitchRow.valueField.value,
                    "minPitch": pitchRow.minimumField.value,
                    "maxPitch": pitchRow.maximumField.value,
                    "yaw": yawRow.valueField.value,
                    "minYaw": yawRow.minimumField.value,
                    "maxYaw": yawRow.maximumField.value,
                    "fov": fovRow.valueField.value,
                    "overshoot": overshootRow.valueField.value,
                    "parentCameraUid": parentCameraField.chosen ? parentCameraField.selectedUid
                                                                : parentCameraField.storedParent
                }
                for (const name of listNames)
                    shown[name] = JSON.stringify(drawer[name])
                return shown
            }

            // The stored point in the same form.
            function recordOf(point) {
                if (!point || point.uid === undefined)
                    return {}
                const record = {}
                for (const key of ["targetX", "targetY", "targetZ", "distance", "minDistance", "maxDistance",
                                   "pitch", "minPitch", "maxPitch", "yaw", "minYaw", "maxYaw", "fov", "overshoot"])
                    record[key] = Number(point[key])
                record.name = String(point.name ?? "")
                record.parentCameraUid = point.parentCameraUid ? String(point.parentCameraUid) : ""
                for (const name of listNames)
                    record[name] = JSON.stringify(drawer.copyList(point[name]))
                return record
            }

            function takeIn(values) {
                if (values.name !== undefined)
                    nameField.text = values.name
                const fields = { "targetX": targetXField, "targetY": targetYField, "targetZ": targetZField,
                                 "distance": distanceRow.valueField, "pitch": pitchRow.valueField,
                                 "yaw": yawRow.valueField, "fov": fovRow.valueField,
                                 "overshoot": overshootRow.valueField }
                // The limits first: they bound the values.
                const limits = { "minDistance": [distanceRow, "minimum"], "maxDistance": [distanceRow, "maximum"],
                                 "minPitch": [pitchRow, "minimum"], "maxPitch": [pitchRow, "maximum"],
                                 "minYaw": [yawRow, "minimum"], "maxYaw": [yawRow, "maximum"] }
                for (const key in limits) {
                    if (values[key] !== undefined)
                        limits[key][0][limits[key][1]] = values[key]
                }
                for (const key in fields) {
                    if (values[key] !== undefined)
                        fields[key].value = values[key]
                }
                for (const name of listNames) {
                    if (values[name] !== undefined)
                        drawer[name] = JSON.parse(values[name])
                }
                if (values.parentCameraUid !== undefined) {
                    parentCameraField.storedParent = values.parentCameraUid
                    parentCameraField.selectStored()
                }
            }

            // The whole point as "Сохранить" sends it; a limit still being typed counts, as if
            // its field had been left.
            function editedPoint() {
                distanceRow.commitLimits()
                pitchRow.commitLimits()
                yawRow.commitLimits()
                const point = merge.record()
                for (const name of listNames)
                    point[name] = JSON.parse(point[name])
                return point
            }

            // True once the point is sent; `answer` then hears the refusal, "" once taken.
            function save(answer) {
                const point = editedPoint()
                return view3DCameraPointsListModel.change(drawer.uid, point, merge.answering(answer))
            }

            FieldMerge {
                id: merge
                editor: "camera point"

                // Null once another station removed the point: the merge then holds its fields as
                // the server last held them, and the drawer says it is gone.
                server: drawer.model && drawer.model.uid !== undefined ? cameraEditColumn.recordOf(drawer.model)
                                                                       : null
                fields: cameraEditColumn.shownFields
                subject: qsTr("Камера «%1»").arg(cameraEditColumn.record.name ?? "")
                // The point as the server names it now: another station may have renamed it.
                subjectOf: record => qsTr("Камера «%1»").arg(record.name ?? cameraEditColumn.record.name ?? "")
                labels: ({ "name": qsTr("Название"), "targetX": qsTr("Центр X"), "targetY": qsTr("Центр Y"),
                           "targetZ": qsTr("Центр Z"), "distance": qsTr("Дистанция"), "pitch": qsTr("Наклон"),
                           "yaw": qsTr("Поворот"), "fov": qsTr("Угол обзора"), "overshoot": qsTr("Допуск ограничений"),
                           "minDistance": qsTr("Минимальная дистанция"), "maxDistance": qsTr("Максимальная дистанция"),
                           "minPitch": qsTr("Минимальный наклон"), "maxPitch": qsTr("Максимальный наклон"),
                           "minYaw": qsTr("Минимальный поворот"), "maxYaw": qsTr("Максимальный поворот"),
                           "parentCameraUid": qsTr("Родительская камера"), "zones": qsTr("Зоны камеры"),
                           "opacityOverrides": qsTr("Видимость моделей"), "indicators": qsTr("Индикаторы"),
                           "buttons": qsTr("Кнопки") })
                onTakeIn: values => cameraEditColumn.takeIn(values)
            }

            width: parent ? parent.width : implicitWidth
            spacing: 8

            Component.onCompleted: {
                previewCentre()
                drawer.camera.setDistance(distanceRow.valueField.value)
                drawer.camera.setPitch(pitchRow.valueField.value)
                drawer.camera.setYaw(yawRow.valueField.value)
                drawer.camera.setFov(fovRow.valueField.value)
                // The rows clamp their values once they are complete.
                Qt.callLater(merge.start)
            }

            Controls.Label {
                objectName: "goneCameraLabel"
                width: parent.width
                visible: merge.gone
                wrapMode: Text.Wrap
                color: Material.color(Material.Red, Material.Shade600)
                text: qsTr("Камеры нет на сервере: она удалена на другой станции. Изменения не будут сохранены.")
            }

            EM.TextField {
                id: nameField
                objectName: "cameraEditName"
                width: parent.width
                label: qsTr("Название")
                text: cameraEditColumn.record.name ?? ""
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }

            RowLayout {
                width: parent.width
                spacing: 8

                EM.Spinbox {
                    id: targetXField
                    objectName: "cameraEditTargetX"
                    errorTally: cameraEditColumn
                    Layout.preferredWidth: 128
                    Layout.fillWidth: true
                    label: qsTr("Центр X")
                    decimals: 6
                    value: cameraEditColumn.number("targetX", 0)
                    onValueChanged: cameraEditColumn.previewCentre()
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                }
                EM.Spinbox {
                    id: targetYField
                    objectName: "cameraEditTargetY"
                    errorTally: cameraEditColumn
                    Layout.preferredWidth: 128
                    Layout.fillWidth: true
                    label: qsTr("Центр Y")
                    decimals: 6
                    value: cameraEditColumn.number("targetY", 0)
                    onValueChanged: cameraEditColumn.previewCentre()
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                }
                EM.Spinbox {
                    id: targetZField
                    objectName: "cameraEditTargetZ"
                    errorTally: cameraEditColumn
                    Layout.preferredWidth: 128
                    Layout.fillWidth: true
                    label: qsTr("Центр Z")
                    decimals: 6
                    value: cameraEditColumn.number("targetZ", 0)
                    onValueChanged: cameraEditColumn.previewCentre()
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                }
            }

            LimitedRow {
                id: distanceRow

                errorTally: cameraEditColumn
                objectName: "cameraEditDistance"
                label: qsTr("Дистанция")
                lowerBound: 1
                upperBound: 300
                storedValue: cameraEditColumn.number("distance", 40)
                storedMinimum: cameraEditColumn.number("minDistance", 1)
                storedMaximum: cameraEditColumn.number("maxDistance", 300)
                onPreviewed: value => drawer.camera.setDistance(value)
            }

            LimitedRow {
                id: pitchRow

                errorTally: cameraEditColumn
                objectName: "cameraEditPitch"
                label: qsTr("Наклон")
                lowerBound: 0
                upperBound: 89
                storedValue: cameraEditColumn.number("pitch", 45)
                storedMinimum: cameraEditColumn.number("minPitch", 0)
                storedMaximum: cameraEditColumn.number("maxPitch", 89)
                onPreviewed: value => drawer.camera.setPitch(value)
            }

            LimitedRow {
                id: yawRow

                errorTally: cameraEditColumn
                objectName: "cameraEditYaw"
                label: qsTr("Поворот")
                lowerBound: -180
                upperBound: 180
                storedValue: cameraEditColumn.number("yaw", 0)
                storedMinimum: cameraEditColumn.number("minYaw", -180)
                storedMaximum: cameraEditColumn.number("maxYaw", 180)
                onPreviewed: value => drawer.camera.setYaw(value)
            }

            BoundedRow {
                id: fovRow

                errorTally: cameraEditColumn
                objectName: "cameraEditFov"
                label: qsTr("Угол обзора")
                decimals: 0
                lowerBound: 10
                upperBound: 179
                storedValue: cameraEditColumn.number("fov", 60)
                onPreviewed: value => drawer.camera.setFov(value)
            }

            BoundedRow {
                id: overshootRow

                errorTally: cameraEditColumn
                objectName: "cameraEditOvershoot"
                label: qsTr("Допуск ограничений")
                decimals: 2
                lowerBound: 0
                upperBound: 1
                storedValue: cameraEditColumn.number("overshoot", 1)
            }

            EM.MenuFieldWithSearch {
                id: parentCameraField
                objectName: "cameraEditParent"

                // The edited point and everything below it: a parent among them would close a
                // loop in the chain the camera selector walks up.
                property var excludedUids: []
                // Until the operator chooses, the stored parent is looked for again as rows
                // come, so a list still filling never reads as "no parent".
                property bool chosen: false
                // Another station's parent replaces it while none is chosen here.
                property string storedParent: cameraEditColumn.record.parentCameraUid
                                              ? String(cameraEditColumn.record.parentCameraUid) : ""
                readonly property string selectedUid: selectedIndex >= 0 && selectedIndex < count
                                                      ? String(get(selectedIndex).uid) : ""

                function computeExcluded() {
                    const self = drawer.uid
                    if (self === "") {
                        excludedUids = []
                        return
                    }
                    const children = {}
                    for (let i = 0; i < everyCamera.count; ++i) {
                        const row = everyCamera.get(i)
                        const parentUid = String(row.parentCameraUid ?? "")
                        if (!children[parentUid])
                            children[parentUid] = []
                        children[parentUid].push(String(row.uid))
                    }
                    const found = new Set([self])
                    const pending = [self]
                    while (pending.length > 0) {
                        const next = children[pending.pop()] || []
                        for (const child of next) {
                            if (!found.has(child)) {
                                found.add(child)
                                pending.push(child)
                            }
                        }
                    }
                    excludedUids = Array.from(found)
                }
                function selectStored() {
                    if (chosen)
                        return
                    if (storedParent === "")
                        selectedIndex = -1
                    else
                        select("uid", storedParent)
                    if (selectedIndex < 0)
                        selectedText = ""
                }

                width: parent.width
                label: qsTr("Родительская камера")
                textRole: "name"
                selectedIndex: -1
                model: parentCameras
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                list.header: FluidControls.ListItem {
                    objectName: "cameraEditNoParent"
                    width: ListView.view ? ListView.view.width : implicitWidth
                    implicitHeight: 56
                    text: qsTr("<Не выбрано>")
                    highlighted: parentCameraField.selectedIndex < 0
                    onClicked: {
                        parentCameraField.popup.close()
                        parentCameraField.chosen = true
                        parentCameraField.selectedIndex = -1
                        parentCameraField.selectedText = ""
                        parentCameraField.itemSelected(-1)
                    }
                }
                onItemSelected: chosen = true
                onCountChanged: Qt.callLater(selectStored)
                Component.onCompleted: {
                    computeExcluded()
                    selectStored()
                }

                SortFilterProxyModel {
                    id: everyCamera
                    sourceModel: view3DCameraPointsListModel
                }
                SortFilterProxyModel {
                    id: parentCameras
                    sourceModel: view3DCameraPointsListModel
                    sorters: RoleSorter { roleName: "name" }
                    filters: ValueSetFilter {
                        roleName: "uid"
                        values: parentCameraField.excludedUids
                        inverted: true
                    }
                }
                // The family of points changes with every publication of them.
                Connections {
                    target: view3DCameraPointsListModel
                    function onDataChanged() { parentCameraField.computeExcluded() }
                    function onRowsInserted() { parentCameraField.computeExcluded() }
                    function onRowsRemoved() { parentCameraField.computeExcluded() }
                    function onModelReset() { parentCameraField.computeExcluded() }
                }
            }

            // The zone picker: hidden, its list opened by "Добавить зону". Only the point's
            // part's zones are offered.
            TileFieldEntity {
                id: entityMenu
                objectName: "cameraEditZonePicker"
                width: parent.width
                visible: false
                type: "zone"
                description: ""
                fieldValue: ""
                definition: ({})
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                // The last choice is kept, so choosing the same zone again adds nothing.
                onPropertyValueChanged: value => {
                    fieldValue = value
                    if (value !== "")
                        drawer.appendTo("zones", String(value))
                }
                Component.onCompleted: sortModel.filters = [partFilter]

                ValueFilter {
                    id: partFilter
                    roleName: "partUid"
                    value: cameraEditColumn.partUid
                }
            }

            AssociationSection {
                id: zonesSection
                objectName: "cameraEditZones"
                title: qsTr("Зоны камеры")
                emptyText: qsTr("Камера не привязана к зонам")
                addText: qsTr("Добавить зону")
                listName: "zones"
                targetModel: zonesListModel
                titleRole: "title"
                rowsClickable: false
                onAddClicked: entityMenu.popup.open()
            }

            AssociationSection {
                id: opacitySection
                objectName: "cameraEditOpacities"
                title: qsTr("Видимость моделей")
                emptyText: qsTr("Нет настроек видимости")
                addText: qsTr("Добавить настройку видимости")
                listName: "opacityOverrides"
                targetModel: view3DItemsListModel
                titleRole: "name"
                subtitle: function (entry, target) {
                    const opacity = Number(entry && entry.opacity !== undefined ? entry.opacity : 1)
                    return qsTr("Видимость") + ": " + Math.round(opacity * 10000) / 100 + "%"
                }
                onAddClicked: {
                    opacityDialog.openedEntry = null
                    opacityDialog.open()
                }
                onRowClicked: index => {
                    opacityDialog.openedEntry = drawer.entryAt("opacityOverrides", index)
                    opacityDialog.open()
                }
            }

            AssociationSection {
                id: indicatorsSection
                objectName: "cameraEditIndicators"
                title: qsTr("Индикаторы")
                emptyText: qsTr("Нет индикаторов")
                addText: qsTr("Добавить индикатор")
                listName: "indicators"
                targetModel: indicatorsListModel
                titleRole: "label"
                subtitle: function (entry, target) {
                    if (!target)
                        return ""
                    return (entry.prefix ?? "") + (target.text ?? "") + (entry.postfix ?? "")
                }
                onAddClicked: {
                    indicatorDialog.openedEntry = null
                    indicatorDialog.open()
                }
                onRowClicked: index => {
                    indicatorDialog.openedEntry = drawer.entryAt("indicators", index)
                    indicatorDialog.open()
                }
            }

            AssociationSection {
                id: buttonsSection
                objectName: "cameraEditButtons"
                title: qsTr("Кнопки")
                emptyText: qsTr("Нет кнопок")
                addText: qsTr("Добавить кнопку")
                listName: "buttons"
                targetModel: buttonsListModel
                titleRole: "name"
                onAddClicked: {
                    buttonDialog.openedEntry = null
                    buttonDialog.open()
                }
                onRowClicked: index => {
                    buttonDialog.openedEntry = drawer.entryAt("buttons", index)
                    buttonDialog.open()
                }
            }

            // The heading of a plan part's entries in the indicator and button lists.
            Component {
                id: partSectionComponent

                FluidControls.Subheader {
                    id: partHeading

                    // Through the context property "section": a heading the list takes back
                    // from its cache for another part gets the new uid only there (a required
                    // property would keep the part it was made for).
                    readonly property string partUid: typeof section === "string" ? section : ""

                    objectName: "cameraEditPartSection"
                    width: ListView.view ? ListView.view.width : implicitWidth
                    text: partObserver.item && partObserver.item.name !== undefined
                          ? String(partObserver.item.name) : ""

                    EM.ModelItemObserver {
                        id: partObserver
                        sourceModel: shopPartsListModel
                        followRoleName: "uid"
                        followValue: partHeading.partUid
                        roles: ["name", "uid"]
                        followItemAfterSort: true
                    }
                }
            }

            EM.Dialog {
                id: opacityDialog
                objectName: "cameraEditOpacityDialog"

                // The entry the dialog was opened on, as it was then; null for a new one. The
                // fields start from it: a text field's binding would put another station's
                // change taken in over what is typed.
                property var openedEntry: null
                readonly property var model: openedEntry ?? ({ "uid": "", "opacity": 1 })

                implicitWidth: 480
                positiveButton.enabled: item !== null && item.itemSelected && !item.opacitySlider.hasError

                Item {
                    readonly property bool itemSelected: modelField.selectedIndex >= 0
                    readonly property alias targetField: modelField
                    readonly property alias opacitySlider: opacitySlider

                    function accept() {
                        const entry = { "uid": String(modelField.get(modelField.selectedIndex).uid),
                                        "opacity": opacitySlider.value }
                        drawer.putEntry("opacityOverrides", opacityDialog.openedEntry, entry, opacitySection.title)
                    }

                    width: parent ? parent.width : implicitWidth
                    implicitWidth: opacityDialog.implicitWidth - opacityDialog.leftPadding - opacityDialog.rightPadding
                    implicitHeight: opacityColumn.implicitHeight

                    Column {
                        id: opacityColumn
                        width: parent.width
                        spacing: 16

                        EM.MenuFieldWithSearch {
                            id: modelField
                            objectName: "cameraEditOpacityTarget"
                            width: parent.width
                            label: qsTr("3D Модель")
                            textRole: "name"
                            selectedIndex: -1
                            hasError: selectedIndex < 0
                            errorText: hasError ? qsTr("Выберите 3D модель") : ""
                            model: SortFilterProxyModel {
                                sourceModel: view3DItemsListModel
                                sorters: RoleSorter { roleName: "name" }
                                filters: ValueFilter {
                                    roleName: "partUid"
                                    value: cameraEditColumn.partUid
                                }
                            }
                            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                            Component.onCompleted: {
                                if (opacityDialog.openedEntry)
                                    select("uid", opacityDialog.model.uid)
                            }
                        }

                        EM.Slider {
                            id: opacitySlider
                            objectName: "cameraEditOpacitySlider"
                            width: parent.width
                            label: qsTr("Видимость")
                            from: 0
                            to: 1
                            decimals: 3
                            value: Number(opacityDialog.model.opacity ?? 1)
                        }
                    }
                }
            }

            EM.Dialog {
                id: indicatorDialog
                objectName: "cameraEditIndicatorDialog"

                // The entry the dialog was opened on, as it was then; null for a new one. The
                // fields start from it: a text field's binding would put another station's
                // change taken in over what is typed.
                property var openedEntry: null
                readonly property var model: openedEntry ?? ({ "uid": "", "prefix": "", "postfix": "", "icon": "" })

                implicitWidth: 480
                positiveButton.enabled: item !== null && item.indicatorSelected

                Item {
                    readonly property bool indicatorSelected: indicatorField.selectedIndex >= 0
                    readonly property alias targetField: indicatorField
                    readonly property alias prefixField: prefixField
                    readonly property alias postfixField: postfixField
                    readonly property alias iconPicker: indicatorIcon

                    function accept() {
                        const entry = { "uid": String(indicatorField.get(indicatorField.selectedIndex).uid),
                                        "prefix": prefixField.text,
                                        "postfix": postfixField.text,
                                        "icon": indicatorIcon.selectedIcon }
                        drawer.putEntry("indicators", indicatorDialog.openedEntry, entry, indicatorsSection.title)
                    }

                    width: parent ? parent.width : implicitWidth
                    implicitWidth: indicatorDialog.implicitWidth - indicatorDialog.leftPadding - indicatorDialog.rightPadding
                    implicitHeight: indicatorColumn.implicitHeight

                    Column {
                        id: indicatorColumn
                        width: parent.width
                        spacing: 16

                        EM.MenuFieldWithSearch {
                            id: indicatorField
                            objectName: "cameraEditIndicatorTarget"
                            width: parent.width
                            label: qsTr("Индикатор")
                            textRole: "label"
                            selectedIndex: -1
                            hasError: selectedIndex < 0
                            errorText: hasError ? qsTr("Выберите индикатор") : ""
                            model: SortFilterProxyModel {
                                sourceModel: indicatorsListModel
                                sorters: RoleSorter { roleName: "sort" }
                            }
                            list.section.property: "partUid"
                            list.section.criteria: ViewSection.FullString
                            list.section.delegate: partSectionComponent
                            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                            Component.onCompleted: {
                                if (indicatorDialog.openedEntry)
                                    select("uid", indicatorDialog.model.uid)
                            }
                        }
                        EM.TextField {
                            id: prefixField
                            objectName: "cameraEditIndicatorPrefix"
                            width: parent.width
                            label: qsTr("Префикс")
                            text: indicatorDialog.model.prefix ?? ""
                            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                        }
                        EM.TextField {
                            id: postfixField
                            objectName: "cameraEditIndicatorPostfix"
                            width: parent.width
                            label: qsTr("Постфикс")
                            text: indicatorDialog.model.postfix ?? ""
                            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                        }
                        MaterialIconPicker {
                            id: indicatorIcon
                            objectName: "cameraEditIndicatorIcon"
                            width: parent.width
                            label: qsTr("Замена иконки")
                            helperText: qsTr("Позволяет сменить иконку индикатора для этой камеры")
                            selectedIcon: indicatorDialog.model.icon ?? ""
                            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                        }
                    }
                }
            }

            EM.Dialog {
                id: buttonDialog
                objectName: "cameraEditButtonDialog"

                // The entry the dialog was opened on, as it was then; null for a new one. The
                // fields start from it: a text field's binding would put another station's
                // change taken in over what is typed.
                property var openedEntry: null
                readonly property var model: openedEntry ?? ({ "uid": "", "icon": "", "text": "" })

                implicitWidth: 480
                positiveButton.enabled: item !== null && item.buttonSelected

                Item {
                    readonly property bool buttonSelected: buttonField.selectedIndex >= 0
                    readonly property alias targetField: buttonField
                    readonly property alias iconPicker: buttonIcon
                    readonly property alias textField: buttonText

                    function accept() {
                        const entry = { "uid": String(buttonField.get(buttonField.selectedIndex).uid),
                                        "icon": buttonIcon.selectedIcon,
                                        "text": buttonText.text }
                        drawer.putEntry("buttons", buttonDialog.openedEntry, entry, buttonsSection.title)
                    }

                    width: parent ? parent.width : implicitWidth
                    implicitWidth: buttonDialog.implicitWidth - buttonDialog.leftPadding - buttonDialog.rightPadding
                    implicitHeight: buttonColumn.implicitHeight

                    Column {
                        id: buttonColumn
                        width: parent.width
                        spacing: 16

                        EM.MenuFieldWithSearch {
                            id: buttonField
                            objectName: "cameraEditButtonTarget"
                            width: parent.width
                            label: qsTr("Кнопка")
                            textRole: "name"
                            selectedIndex: -1
                            hasError: selectedIndex < 0
                            errorText: hasError ? qsTr("Выберите кнопку") : ""
                            model: SortFilterProxyModel {
                                sourceModel: buttonsListModel
                                sorters: RoleSorter { roleName: "sort" }
                            }
                            list.section.property: "partUid"
                            list.section.criteria: ViewSection.FullString
                            list.section.delegate: partSectionComponent
                            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                            Component.onCompleted: {
                                if (buttonDialog.openedEntry)
                                    select("uid", buttonDialog.model.uid)
                            }
                        }
                        MaterialIconPicker {
                            id: buttonIcon
                            objectName: "cameraEditButtonIcon"
                            width: parent.width
                            selectedIcon: buttonDialog.model.icon ?? ""
                            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                        }
                        EM.TextField {
                            id: buttonText
                            objectName: "cameraEditButtonText"
                            width: parent.width
                            label: qsTr("Замена текста")
                            helperText: qsTr("Позволяет заменить текст кнопки для этой камеры")
                            text: buttonDialog.model.text ?? ""
                            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                        }
                    }
                }
            }
        }
    }
}
