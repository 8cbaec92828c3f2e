import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import Backend 1.0
import FrontendSettings 1.0
import ClientTimeController 1.0
import DisplayPoweroffController 1.0
import LocalhostConfigurator 1.0

// The settings of this client program and of the computer it runs on: the list of pages on
// the left, the chosen one on the right. A page lives only while it is chosen; one whose
// `hasUnsavedEdits` holds is not left (another page, another screen, closing the window) before
// the operator chose to save, discard or stay, and after "Сохранить" only once it was saved.
// "Сохранено" follows the saving step itself: a page that saves later (after a PIN check, once
// the clock was set) says so with its `saved()` signal, and with `failed(message)` that it
// did not. The list follows the connection and this computer's tools, but not while the page
// shown holds edits: it would make that page anew without them.
EM.EditorView {
    id: editor

    readonly property Controls.ApplicationWindow window: Controls.ApplicationWindow.window
    // Logging in again after a change of language keeps the list, and the page chosen in it.
    readonly property bool administrator: (Backend.status === Backend.Connected
                                           || (window && window.languageRelogin === true))
                                          && Backend.userGroup === "admin"
    // What the computer offers, from the shell's controllers; a test may stand in for a
    // tool this machine lacks.
    property bool keyboardAvailable: Qt.platform.os !== "android" && Qt.platform.os !== "ios"
                                     && FrontendSettings.virtualKeyboardEnabled
    property bool timeAvailable: ClientTimeController.available
    property bool displayAvailable: DisplayPoweroffController.available
    property bool networkAvailable: LocalhostConfigurator.available
    // The pages the conditions above offer, and the list shown: that one follows whenever
    // they change, unless the page shown holds edits not saved; then once it no longer does.
    readonly property var offeredPages: getStaticModel()
    property var pages: []
    readonly property var currentPage: currentItem ? currentItem.page : null
    readonly property bool pageSaves: !!currentPage && typeof currentPage.onSave === "function"
    readonly property bool pageRefreshes: !!currentPage && currentPage.refresh !== undefined
    readonly property var globalActions: mobile || !refreshAction.visible ? [] : [refreshAction]
    readonly property alias saveAction: saveAction
    readonly property alias refreshAction: refreshAction
    readonly property string currentName: currentIndex >= 0 && currentIndex < pages.length
                                          ? pages[currentIndex].name : ""

    function getStaticModel() {
        const list = []
        if (administrator) {
            list.push({ name: qsTr("Интерфейс"), component: interfacePage })
            if (keyboardAvailable)
                list.push({ name: qsTr("Экранная клавиатура"), component: keyboardPage })
            list.push({ name: qsTr("PIN-код"), component: pincodePage })
            if (timeAvailable)
                list.push({ name: qsTr("Время и дата"), component: timePage })
            if (displayAvailable)
                list.push({ name: qsTr("Настройка дисплея"), component: screenPage })
        }
        if (networkAvailable)
            list.push({ name: qsTr("Настройка сети"), component: networkPage })
        list.push({ name: qsTr("Демо-режим"), component: demoPage })
        return list
    }

    function showMessage(text) {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(text)
    }

    // False when the page saved nothing; "operator" from a page that waits for a person (the
    // PIN lock) to save; else true.
    function save() {
        const page = currentPage
        if (!page || typeof page.onSave !== "function")
            return false
        const deferred = typeof page.saved === "function"
        const result = page.onSave()
        if (result === false)
            return false
        if (!deferred)
            showMessage(qsTr("Сохранено"))
        return result === "operator" ? result : true
    }

    // The offered list replaces the shown one where they differ.
    function followOfferedPages() {
        const names = list => list.map(page => page.name).join("\n")
        if (names(offeredPages) !== names(pages))
            pages = offeredPages
    }

    onOfferedPagesChanged: {
        if (!hasUnsavedEdits)
            followOfferedPages()
    }
    onHasUnsavedEditsChanged: {
        if (!hasUnsavedEdits)
            Qt.callLater(editor.followOfferedPages)
    }

    function refresh() {
        if (currentPage && currentPage.refresh !== undefined)
            currentPage.refresh()
    }

    // A rebuilt list keeps the chosen page when it is still listed; the page itself is made
    // anew, as the list's delegates are.
    property string chosenName: ""
    onPagesChanged: {
        if (mobile)
            return
        let index = 0
        for (let i = 0; i < pages.length; ++i) {
            if (pages[i].name === chosenName)
                index = i
        }
        currentIndex = index
    }
    onCurrentNameChanged: {
        if (currentName !== "")
            chosenName = currentName
    }

    // The shown page's save button: a message stands above it, so that a press meant for it
    // reaches it.
    messagesKeepClear: currentItem && currentItem.saveFab ? [currentItem.saveFab] : []
    objectName: "clientSettingsEditor"
    Material.primary: "black"
    listWidth: 320
    mobile: window && window.mobileAspect !== undefined ? window.mobileAspect : false
    model: pages

    FluidControls.Action {
        id: saveAction

        text: qsTr("Сохранить")
        icon.source: FluidControls.Utils.iconUrl("content/save")
        visible: editor.pageSaves
        onTriggered: editor.save()
    }

    // Ctrl+S saves the editor shown, as its save button does, in every editor alike. A tab
    // beside the shown one is disabled, and takes no key.
    Shortcut {
        sequences: [StandardKey.Save]
        enabled: editor.enabled && saveAction.visible && saveAction.enabled
        onActivated: saveAction.trigger()
    }

    FluidControls.Action {
        id: refreshAction

        text: qsTr("Обновить")
        icon.source: FluidControls.Utils.iconUrl("action/cached")
        toolTip: qsTr("Обновить")
        visible: editor.pageRefreshes
        onTriggered: editor.refresh()
    }

    EM.ActionsVisibilityAdapter {
        id: pageActions

        actions: [saveAction, refreshAction]
    }

    // The page of the narrow layout carries both actions in its tool bar.
    Binding {
        target: editor.page
        property: "actions"
        value: pageActions.visibleActions
    }

    Connections {
        target: editor.currentPage
        ignoreUnknownSignals: true

        function onSaved() {
            editor.showMessage(qsTr("Сохранено"))
        }
        // Empty where the page told it itself, or nothing is to be told (a lock closed).
        function onFailed(message) {
            if (message !== "")
                editor.showMessage(message)
        }
    }

    Component.onCompleted: {
        followOfferedPages()
        list.header = listHeader
    }

    Component {
        id: listHeader

        Item {
            width: editor.list.width
            height: 8
        }
    }

    listDelegate: EM.EditorViewDelegate {
        required property var modelData
        required property int index

        objectName: "clientSettingsRow " + index
        width: ListView.view ? ListView.view.width : 0
        text: modelData.name
        focusPolicy: Qt.NoFocus
    }

    delegate: Item {
        id: holder

        required property var modelData
        readonly property var page: pageLoader.item
        readonly property alias saveFab: saveFab
        readonly property bool fabShown: !editor.narrowLayout && editor.pageSaves
        readonly property bool hasUnsavedEdits: !!page && page.hasUnsavedEdits === true
        readonly property string unsavedEditsText: qsTr("Изменения на странице «%1» не сохранены. Сохранить их?")
                                                   .arg(modelData.name)

        function saveEdits(done) {
            if (page && typeof page.saveEdits === "function")
                return page.saveEdits(done)
            return editor.awaitSaveAnswer(page, function () { return editor.save() }, done)
        }

        anchors.fill: parent

        Flickable {
            id: pageFlickable

            objectName: "clientSettingsFlickable"
            anchors.fill: parent
            // The save button has a strip of its own below the page: over the page it would
            // hide a field or a box wherever the page is scrolled to.
            anchors.bottomMargin: holder.fabShown ? saveFab.reservedHeight + 2 * saveFab.anchors.margins : 0
            contentWidth: width
            contentHeight: pagePane.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Controls.ScrollBar.vertical: Controls.ScrollBar {
                id: pageScrollBar
                width: 8
            }

            Controls.Pane {
                id: pagePane

                width: pageFlickable.width
                padding: 8

                Loader {
                    id: pageLoader

                    objectName: "clientSettingsPage"
                    width: parent.width
                    sourceComponent: holder.modelData.component
                }
            }
        }

        EM.HardMouseScroll {
            anchors.fill: pageFlickable
            flickable: pageFlickable
            scrollbar: pageScrollBar
        }

        EM.ExtendedFAB {
            id: saveFab

            objectName: "clientSettingsSaveFab"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            highlighted: true
            visible: holder.fabShown
            action: saveAction
        }
    }

    Component {
        id: interfacePage
        ClientInterfaceSettings {}
    }
    Component {
        id: keyboardPage
        ClientVirtualKeyboardSettings {}
    }
    Component {
        id: pincodePage
        ClientPincodeSettings {}
    }
    Component {
        id: timePage
        ClientTimeDateSettings {}
    }
    Component {
        id: screenPage
        ClientScreenSettings {}
    }
    Component {
        id: networkPage
        ClientNetworkSettings {}
    }
    Component {
        id: demoPage
        ClientEmbeddedBackendSettings {}
    }
}
