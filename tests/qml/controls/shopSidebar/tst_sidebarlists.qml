import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Fluid.Controls 1.1 as FluidControls
import SortFilterProxyModel 0.2
import controls.shopSidebar 1.0
import TarvikTest 1.0

// The sidebar's tabs and lists on the demonstration site's models: the tab bar's labels, the
// fall-back to the first enabled tab, the picker hidden by the plan-parts tab and the part it
// settles on; lists that mark the host's selection and only ask for changes; the buttons list
// in its two modes; the delete questions and what they delete; "Select all" of the 3D models.
TestCase {
    id: testCase
    name: "SidebarLists"
    when: windowShown
    visible: true
    width: 400
    height: 700

    // What the main window offers the lists.
    property var confirmations: []
    function openConfirmationDialog(text, okButton, cancelButton, callback) {
        confirmations.push({ "text": text, "ok": okButton, "cancel": cancelButton,
                             "callback": callback })
    }

    // The 3D models list's source, a stand-in here: the site has no 3D items.
    property ListModel view3DItemsListModel: ListModel {
        ListElement { uid: "{m-2}"; partUid: "{part}"; name: "Насос" }
        ListElement { uid: "{m-1}"; partUid: "{part}"; name: "Вентилятор" }
        ListElement { uid: "{m-3}"; partUid: "{other}"; name: "Котёл" }
    }

    // The cameras list's source, likewise: the site has no camera points of its own.
    property ListModel view3DCameraPointsListModel: ListModel {
        ListElement { uid: "{m-2}"; partUid: "{part}"; name: "Насос" }
        ListElement { uid: "{m-1}"; partUid: "{part}"; name: "Вентилятор" }
        ListElement { uid: "{m-3}"; partUid: "{other}"; name: "Котёл" }
    }

    property bool tabEnabled: true

    Component {
        id: controlsComponent

        ShopControls {
            width: 320
            height: 600

            ShopControlsTab {
                title: "Объекты"
                icon: FluidControls.Utils.iconUrl("social/domain")
                ObjectsListView {}
            }
            ShopControlsTab {
                title: "Зоны"
                icon: FluidControls.Utils.iconUrl("action/view_quilt")
                ZonesListView {}
            }
            ShopControlsTab {
                title: "Индикаторы"
                icon: FluidControls.Utils.iconUrl("action/info_outline")
                enabled: testCase.tabEnabled
                IndicatorsListView {}
            }
        }
    }
    Component {
        id: emptyControlsComponent
        ShopControls { width: 320; height: 600 }
    }
    Component {
        id: zonesComponent
        ZonesListView { width: 320; height: 400; editingEnabled: true }
    }
    Component {
        id: buttonsComponent
        ButtonsListView { width: 320; height: 400 }
    }
    Component {
        id: indicatorsComponent
        IndicatorsListView { width: 320; height: 400; editingEnabled: true }
    }
    Component {
        id: modelsComponent
        ModelsListView { width: 320; height: 400; editingEnabled: true }
    }
    Component {
        id: camerasComponent
        CamerasListView { width: 320; height: 400; editingEnabled: true }
    }

    Component {
        id: objectsComponent
        ObjectsListView { width: 320; height: 400; editingEnabled: true }
    }
    Component {
        id: editButtonsComponent

        ShopEditButtonsContainer {
            width: 320
            property alias shown: shown
            property alias disabled: disabled
            property alias hidden: hidden

            FluidControls.Action { id: shown; text: "Изменить" }
            FluidControls.Action { id: disabled; text: "Расписание"; enabled: false }
            FluidControls.Action { id: hidden; text: "Удалить"; visible: false }
        }
    }

    SignalSpy { id: partSpy; signalName: "shopPartSelected" }
    SignalSpy { id: requestSpy }

    SortFilterProxyModel {
        id: parts
        sourceModel: shopPartsListModel
    }

    function partUid(name) {
        for (let i = 0; i < parts.count; ++i) {
            if (parts.get(i, "name") === name)
                return parts.get(i, "uid")
        }
        return ""
    }

    // The rows the list shows now, by object name, in order.
    function rows(list, name) {
        const found = []
        for (let i = 0; i < list.count; ++i) {
            const item = list.itemAtIndex(i)
            if (item && item.objectName === name)
                found.push(item)
        }
        return found
    }
    function rowByText(list, name, text) {
        return rows(list, name).find(row => row.text === text) ?? null
    }

    function spyOn(target, signalName) {
        requestSpy.target = null
        requestSpy.signalName = signalName
        requestSpy.target = target
        requestSpy.clear()
    }
    // The spy's calls as plain arrays.
    function calls() {
        return requestSpy.signalArguments.map(args => Array.from(args))
    }

    function init() {
        confirmations = []
        tabEnabled = true
        shopController.isEditingEnabled = false
    }

    function test_tabBarLabelsAndFallback() {
        const controls = createTemporaryObject(controlsComponent, testCase)
        const bar = findChild(controls, "shopTabBar")
        // 320 wide over three tabs: over 96 each, so titles.
        const first = findChild(controls, "shopTabButton0")
        compare(first.text, "Объекты")
        compare(bar.height, 48)
        controls.minimumTabSize = 24
        controls.width = 200
        compare(first.text, "")
        compare(first.display, AbstractButton.IconOnly)

        // From the zones tab, a later tab turning off still goes to the first enabled one.
        controls.selectedIndex = 1
        tryVerify(() => controls.currentItem && controls.currentItem.objectName === "zonesListView", TestSupport.waitMs)
        testCase.tabEnabled = false
        compare(controls.selectedIndex, 0)
        tryVerify(() => controls.currentItem && controls.currentItem.objectName === "objectsListView", TestSupport.waitMs)
        // Turning it on again moves nothing.
        testCase.tabEnabled = true
        compare(controls.selectedIndex, 0)
    }

    function test_pickerFollowsTheTabAndSettles() {
        partSpy.target = null
        const controls = createTemporaryObject(controlsComponent, testCase)
        partSpy.target = controls
        partSpy.clear()
        // No part given: the first by name is asked for.
        tryCompare(partSpy, "count", 1, TestSupport.waitMs)
        compare(partSpy.signalArguments[0][0], partUid("Офис"))
        // The plan-parts tab is the picker itself.
        const container = findChild(controls, "partPickerContainer")
        tryCompare(container, "visible", false, TestSupport.waitMs)
        compare(container.height, 0)
        controls.selectedIndex = 1
        tryCompare(container, "visible", true, TestSupport.waitMs)
        tryVerify(() => container.height > 0, TestSupport.waitMs)
        // A part set by the page is announced back.
        controls.shopPartUid = partUid("Производственный цех")
        tryVerify(() => partSpy.signalArguments[partSpy.count - 1][0] === partUid("Производственный цех"), TestSupport.waitMs)
        // The list reads the sidebar's part.
        tryVerify(() => controls.currentItem.partUid === partUid("Производственный цех"), TestSupport.waitMs)
        tryCompare(controls.currentItem, "count", 3, TestSupport.waitMs)
    }

    function test_noTabsNoContent() {
        const controls = createTemporaryObject(emptyControlsComponent, testCase)
        compare(controls.currentItem, null)
        compare(findChild(controls, "partPickerContainer").visible, false)
    }

    function test_zonesMarkAndAsk() {
        const list = createTemporaryObject(zonesComponent, testCase,
                                           { "partUid": partUid("Производственный цех") })
        tryCompare(list, "count", 3, TestSupport.waitMs)
        const names = rows(list, "zoneRow").map(row => row.text)
        compare(names, ["Проходная", "Сборочный участок", "Склад"])
        const store = rowByText(list, "zoneRow", "Склад")
        const uid = store.model.uid
        list.selected = [{ "uid": uid }]
        verify(store.highlighted)
        spyOn(list, "zoneSelected")
        mouseClick(store)
        compare(requestSpy.count, 1)
        compare(calls()[0], [uid, false])
        // Still marked: the host has not changed its selection.
        verify(store.highlighted)
        // The same uids anew: the same marks.
        list.selected = [{ "uid": uid }]
        verify(store.highlighted)
        // Without selection background, the circle still shows the mark.
        list.selectionEnabled = false
        verify(!store.background.visible)
        const mark = findChild(store, "rowCheckMark")
        verify(mark)
        tryCompare(mark, "opacity", 1, TestSupport.waitMs)
        verify(mark.visible)
        tryCompare(store.circle, "color", store.Material.accentColor, TestSupport.waitMs)
        list.partUid = ""
        compare(list.count, 0)
    }

    function test_zoneDeletion() {
        const list = createTemporaryObject(zonesComponent, testCase,
                                           { "partUid": partUid("Офис") })
        tryCompare(list, "count", 2, TestSupport.waitMs)
        const row = rowByText(list, "zoneRow", "Серверная")
        mouseClick(findChild(row, "rowMenuButton"))
        const menu = list.rowMenu
        tryCompare(menu, "opened", true, TestSupport.waitMs)
        menu.itemAt(3).triggered()
        menu.close()
        compare(confirmations.length, 1)
        // The server removes the zone's devices with it: the question names both of them, a
        // line each, by title (here without the types' names) and address.
        const lines = confirmations[0].text.split("\n")
        compare(lines.length, 3)
        compare(lines[0], "Удалить зону 'Серверная'? Вместе с ней будут удалены её устройства:")
        verify(lines[1].startsWith("• ") && lines[2].startsWith("• "), lines.join(" | "))
        compare(lines.slice(1).map(line => line.split(": ")[1]).sort(), ["6", "9"])
        compare([confirmations[0].ok, confirmations[0].cancel], ["Удалить", "Отмена"])
        compare(list.count, 2)
        confirmations[0].callback()
        tryCompare(list, "count", 1, TestSupport.waitMs)
        compare(rows(list, "zoneRow")[0].text, "Переговорная")
    }

    function test_buttonsListModes() {
        const list = createTemporaryObject(buttonsComponent, testCase, { "partUid": "" })
        // No part: every part's buttons.
        tryCompare(list, "count", 1, TestSupport.waitMs)
        const row = rows(list, "buttonRow")[0]
        const uid = row.model.uid
        spyOn(list, "buttonSelected")

        // Edit mode with selection: a release asks for the selection.
        list.editingEnabled = true
        mouseClick(row)
        compare(requestSpy.count, 1)
        compare(calls()[0], [uid, true])
        list.selected = [{ "uid": uid }]
        verify(row.highlighted)
        tryCompare(findChild(row, "rowCheckMark"), "opacity", 1, TestSupport.waitMs)

        // Control mode: a release switches the button at the server; the mark is "on".
        list.editingEnabled = false
        const before = buttonsListModel.getByUid(uid).state
        compare(row.highlighted, before === 1)
        mouseClick(row)
        tryVerify(() => buttonsListModel.getByUid(uid).state === (before === 1 ? 0 : 1), TestSupport.waitMs)
        tryCompare(row, "highlighted", before !== 1, TestSupport.waitMs)
        compare(requestSpy.count, 1)
        // Selection off also switches, even in edit mode.
        list.editingEnabled = true
        list.selectionEnabled = false
        mouseClick(row)
        tryVerify(() => buttonsListModel.getByUid(uid).state === before, TestSupport.waitMs)
        compare(requestSpy.count, 1)
    }

    function test_indicatorQuestionNamesLabelOrText() {
        const list = createTemporaryObject(indicatorsComponent, testCase,
                                           { "partUid": partUid("Офис") })
        tryCompare(list, "count", 1, TestSupport.waitMs)
        const uid = rows(list, "indicatorRow")[0].model.uid
        const cases = [{ "label": "Температура", "expected": "Температура" },
                       { "label": "", "expected": null }]
        for (const entry of cases) {
            indicatorsListModel.changeIndicator({ "uid": uid, "label": entry.label })
            tryVerify(() => indicatorsListModel.getByUid(uid).label === entry.label, TestSupport.waitMs)
            const row = rows(list, "indicatorRow")[0]
            const expected = entry.expected ?? row.model.text
            verify(expected !== "")
            confirmations = []
            mouseClick(findChild(row, "rowMenuButton"))
            tryCompare(list.rowMenu, "opened", true, TestSupport.waitMs)
            list.rowMenu.itemAt(2).triggered()
            list.rowMenu.close()
            // The menu is modal: until its closing transition has run, its overlay takes the
            // next case's click, which a loaded machine lets come first.
            tryCompare(list.rowMenu, "visible", false, TestSupport.waitMs)
            compare(confirmations[0].text, "Удалить индикатор '" + expected + "'?")
        }
    }

    function test_modelsSelectAll() {
        const list = createTemporaryObject(modelsComponent, testCase, { "partUid": "{part}" })
        compare(list.count, 2)
        spyOn(list, "modelSelected")
        // Marked rows are asked for again as well.
        list.selected = [{ "uid": "{m-1}" }]
        list.selectAll()
        compare(calls(), [["{m-1}", true], ["{m-2}", true]])
        requestSpy.clear()
        list.partUid = "{none}"
        list.selectAll()
        compare(requestSpy.count, 0)
    }

    // The row menu acts on the entry it was opened on: another entry's rename taken in while the
    // menu is open re-sorts the rows under it, and the row it was opened from then shows the
    // other entry. Edit asks for the entry opened on; Delete names it.
    // The lists whose sources a stand-in gives here (the site has none of their entries).
    function test_rowMenuKeepsTheEntryItWasOpenedOn_data() {
        return [
            { tag: "3D models", component: modelsComponent, source: view3DItemsListModel,
              row: "modelRow", edit: "editModelClicked", question: "Удалить модель 'Насос'?" },
            { tag: "cameras", component: camerasComponent, source: view3DCameraPointsListModel,
              row: "cameraRow", edit: "editCameraClicked", question: "Удалить камеру 'Насос'?" }
        ]
    }

    function test_rowMenuKeepsTheEntryItWasOpenedOn(data) {
        const list = createTemporaryObject(data.component, testCase, { "partUid": "{part}" })
        const texts = () => rows(list, data.row).map(row => row.text)
        compare(texts(), ["Вентилятор", "Насос"])
        mouseClick(findChild(rowByText(list, data.row, "Насос"), "rowMenuButton"))
        tryCompare(list.rowMenu, "opened", true, TestSupport.waitMs)
        // "Вентилятор" ({m-1}) is renamed past "Насос" ({m-2}), as another station's save would.
        data.source.setProperty(1, "name", "Циклон")
        try {
            tryVerify(() => JSON.stringify(texts()) === JSON.stringify(["Насос", "Циклон"]),
                      TestSupport.waitMs)
            spyOn(list, data.edit)
            findChild(list.rowMenu.contentItem, "editEntry").triggered()
            compare(calls(), [["{m-2}"]])
            findChild(list.rowMenu.contentItem, "removeEntry").triggered()
            compare(confirmations.map(asked => asked.text), [data.question])
        } finally {
            list.rowMenu.close()
            data.source.setProperty(1, "name", "Вентилятор")
        }
    }

    function test_planPartsAddAndRename() {
        const list = createTemporaryObject(objectsComponent, testCase,
                                           { "partUid": partUid("Офис") })
        tryCompare(list, "count", 2, TestSupport.waitMs)
        // The part shown is the one marked.
        compare(rows(list, "objectRow").map(row => [row.text, row.highlighted]),
                [["Офис", true], ["Производственный цех", false]])
        const before = rows(list, "objectRow").map(row => row.model.uid)
        list.createItem()
        tryCompare(list, "count", 3, TestSupport.waitMs)
        // Not switched to: the part shown stays marked.
        let added = null
        tryVerify(() => !!(added = rows(list, "objectRow")
                                   .find(row => before.indexOf(row.model.uid) === -1)), TestSupport.waitMs)
        verify(!added.highlighted)
        const uid = added.model.uid
        const defaultName = added.text

        mouseClick(findChild(added, "rowMenuButton"))
        tryCompare(list.rowMenu, "opened", true, TestSupport.waitMs)
        list.rowMenu.itemAt(0).triggered()
        list.rowMenu.close()
        const dialog = findChild(list, "objectDialog") ?? list.children.find(c => c.objectName === "objectDialog")
        verify(dialog)
        tryCompare(dialog, "visible", true, TestSupport.waitMs)
        let field = null
        tryVerify(() => !!(field = dialog.item ? findChild(dialog.item, "objectNameField") : null), TestSupport.waitMs)
        compare(field.text, defaultName)
        field.text = "Склад готовой продукции"
        mouseClick(dialog.positiveButton)
        tryCompare(dialog, "visible", false, TestSupport.waitMs)
        tryVerify(() => shopPartsListModel.getByUid(uid).name === "Склад готовой продукции", TestSupport.waitMs)
        tryVerify(() => rowByText(list, "objectRow", "Склад готовой продукции") !== null, TestSupport.waitMs)

        // Deleting asks, then the part goes.
        const renamed = rowByText(list, "objectRow", "Склад готовой продукции")
        mouseClick(findChild(renamed, "rowMenuButton"))
        tryCompare(list.rowMenu, "opened", true, TestSupport.waitMs)
        list.rowMenu.itemAt(2).triggered()
        list.rowMenu.close()
        compare(confirmations[0].text, "Удалить объект 'Склад готовой продукции'?")
        confirmations[0].callback()
        tryCompare(list, "count", 2, TestSupport.waitMs)
    }

    function test_editButtonsFade() {
        const column = createTemporaryObject(editButtonsComponent, testCase)
        const items = []
        for (let i = 0; i < column.children.length; ++i) {
            if (column.children[i].objectName === "shopEditButton")
                items.push(column.children[i])
        }
        compare(items.length, 3)
        // Visible actions fade in; a disabled one stays faint and takes no click.
        tryCompare(items[0], "opacity", 1, TestSupport.waitMs)
        tryCompare(items[1], "opacity", 0.3, TestSupport.waitMs)
        compare(items[1].enabled, false)
        compare(items[2].visible, false)
        let triggered = 0
        column.disabled.triggered.connect(() => ++triggered)
        mouseClick(items[1])
        compare(triggered, 0)
        // Hiding fades out first, then the row leaves the column.
        column.shown.visible = false
        verify(items[0].visible)
        tryCompare(items[0], "visible", false, TestSupport.waitMs)
        column.hidden.visible = true
        tryCompare(items[2], "opacity", 1, TestSupport.waitMs)
        verify(column.height > 0)
    }

    // A fade that another change of its action meets half-way still ends where the action
    // then stands: shown and opaque, or faint while disabled, or gone from the column.
    function test_editButtonsFadeInterrupted_data() {
        return [
            { tag: "hidden, shown again while fading out", row: 0, first: "hide", then: "show",
              visible: true, opacity: 1 },
            { tag: "shown, hidden again while fading in", row: 2, first: "show", then: "hide",
              visible: false, opacity: 0 },
            { tag: "disabled while fading in", row: 2, first: "show", then: "disable",
              visible: true, opacity: 0.3 },
            { tag: "enabled while fading in", row: 1, first: "hideAndShow", then: "enable",
              visible: true, opacity: 1 }
        ]
    }

    function test_editButtonsFadeInterrupted(data) {
        const column = createTemporaryObject(editButtonsComponent, testCase)
        const items = []
        for (let i = 0; i < column.children.length; ++i) {
            if (column.children[i].objectName === "shopEditButton")
                items.push(column.children[i])
        }
        const actions = [column.shown, column.disabled, column.hidden]
        const item = items[data.row]
        const action = actions[data.row]
        // Settled first: the visible actions faded in.
        tryCompare(items[0], "opacity", 1, TestSupport.waitMs)
        tryCompare(items[1], "opacity", 0.3, TestSupport.waitMs)
        compare(items[2].visible, false)
        if (data.first === "hideAndShow") {
            action.visible = false
            tryCompare(item, "visible", false, TestSupport.waitMs)
        }
        const start = item.opacity
        // Half-way: at the first frame whose opacity has left where it was and not reached
        // its end, the second change comes in the same step. Looked for at each change of the
        // opacity, not by polling: on a loaded machine the whole 80 ms fade may pass between
        // two looks.
        let halfWay = -1
        const meet = () => {
            if (halfWay >= 0 || item.opacity === start || item.opacity <= 0.02 || item.opacity >= 0.98
                    || item.opacity === 0.3)
                return
            halfWay = item.opacity
            if (data.then === "show")
                action.visible = true
            else if (data.then === "hide")
                action.visible = false
            else if (data.then === "disable")
                action.enabled = false
            else
                action.enabled = true
        }
        item.opacityChanged.connect(meet)
        if (data.first === "hide")
            action.visible = false
        else
            action.visible = true
        tryVerify(() => halfWay >= 0, TestSupport.waitMs, "the fade passed no opacity between its ends")
        item.opacityChanged.disconnect(meet)
        tryCompare(item, "opacity", data.opacity, TestSupport.waitMs)
        tryCompare(item, "visible", data.visible, TestSupport.waitMs)
        // And stays there once every fade has had its time.
        wait(300)
        compare(item.opacity, data.opacity)
        compare(item.visible, data.visible)
    }
}
