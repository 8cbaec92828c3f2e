import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import RemoteConfigurator 1.0
import controls
import screens
import scripts

// The settings of the connected server: its tabs in a list, the chosen tab's page beside it
// (or, on a narrow window, as a page of its own). Only the current tab's page exists. A page
// offers saving through onSave() and reloading through refresh; "Сохранено" follows the
// server's confirmation where the page reports one (its saved() signal), else a true result
// of onSave(). A page whose `hasUnsavedEdits` holds is not left (another tab, another screen,
// closing the window) before the operator chose to save, discard or stay; it saves as the
// save button does, or through its own `saveEdits(done)`, and is left only once the server
// kept the edits: a page with saved() says so by it, and with `failed(message)` that the save
// ended otherwise (refused, not in effect, not read back), the message for this screen to show
// (empty where the page showed its own).
EM.EditorView {
    id: screen

    readonly property Controls.ApplicationWindow window: Controls.ApplicationWindow.window
    // Shown to the user: the current page of the settings page, which the navigator last
    // showed. Outside a swipe view or a navigator only the other condition counts.
    readonly property bool active: {
        const holder = screen.parent
        let current = true
        if (holder && holder.Controls.SwipeView.view)
            current = holder.Controls.SwipeView.isCurrentItem
        else if (screen.Controls.SwipeView.view)
            current = screen.Controls.SwipeView.isCurrentItem
        const shown = typeof nav === "undefined" || !nav || nav.lastLink === "settings"
        return current && shown
    }
    readonly property var currentPage: currentItem ? currentItem.page : null
    readonly property bool pageSaves: !!currentPage && typeof currentPage.onSave === "function"
    // A page may hold its saving back (its saveEnabled false) until it has what it would save.
    readonly property bool pageCanSave: pageSaves && currentPage.saveEnabled !== false
    readonly property bool pageRefreshes: !!currentPage && typeof currentPage.refresh === "function"
    readonly property var globalActions: mobile ? [] : globalAdapter.visibleActions
    readonly property alias saveAction: saveAction
    readonly property alias refreshAction: refreshAction
    readonly property var tabs: [
        { "text": qsTr("Резервное копирование"), "component": backupComponent },
        { "text": qsTr("Пользователи и доступ"), "component": usersComponent },
        { "text": qsTr("Шлюзы"), "component": gatewaysComponent },
        { "text": qsTr("Время и дата"), "component": timeComponent },
        { "text": qsTr("Настройка сети"), "component": networkComponent },
        { "text": qsTr("Modbus TCP"), "component": modbusComponent },
        { "text": qsTr("BACnet IP"), "component": bacnetComponent }
    ]
    // Kept for the radio gateways of older servers and the lamp PWM table; no tab shows them.
    readonly property alias legacyRadioComponent: legacyRadioComponent
    readonly property alias pwmComponent: pwmComponent

    function showMessage(text) {
        if (typeof snackbar !== "undefined" && snackbar)
            snackbar.open(text)
    }

    // The page's onSave() result: false when it saved nothing.
    function save() {
        const page = currentPage
        if (!page || typeof page.onSave !== "function" || !pageCanSave)
            return false
        const result = page.onSave()
        // A page that reports the server's confirmation is confirmed when it comes.
        if (result === true && typeof page.saved !== "function")
            showMessage(qsTr("Сохранено"))
        return result
    }

    function refresh() {
        if (pageRefreshes)
            currentPage.refresh()
    }

    // The shown page's save button: a message stands above it, so that a press meant for it
    // reaches it.
    messagesKeepClear: currentItem && currentItem.saveButton ? [currentItem.saveButton] : []
    objectName: "settingsEditor"
    focus: true
    listWidth: 320
    mobile: window && window.mobileAspect !== undefined ? window.mobileAspect : false
    Material.primary: "black"
    model: tabs
    header: Item {
        width: 1
        height: 8
    }

    listDelegate: EM.EditorViewDelegate {
        required property int index
        required property var modelData

        objectName: "settingsTab " + index
        width: ListView.view ? ListView.view.width : implicitWidth
        text: modelData.text
    }

    delegate: Item {
        id: frame

        required property var modelData
        // The server's settings as last published, a copy of its own for the page to edit.
        property var backendSettings: Clone.clone(settingsController.backendSettings)
        readonly property var page: loader.status === Loader.Ready ? loader.item : null
        readonly property alias flickable: flick
        readonly property alias saveButton: saveButton
        readonly property bool hasUnsavedEdits: !!page && page.hasUnsavedEdits === true
        readonly property string unsavedEditsText: qsTr("Изменения на странице «%1» не сохранены. Сохранить их?")
                                                   .arg(modelData.text)

        function saveEdits(done) {
            if (page && typeof page.saveEdits === "function")
                return page.saveEdits(done)
            return screen.awaitSaveAnswer(page, function () { return screen.save() }, done)
        }

        function discardEdits() {
            if (page && typeof page.discardEdits === "function")
                page.discardEdits()
        }

        objectName: "settingsFrame"

        Connections {
            target: settingsController

            function onBackendSettingsChanged() {
                frame.backendSettings = Clone.clone(settingsController.backendSettings)
            }
        }

        Connections {
            target: frame.page
            ignoreUnknownSignals: true

            function onSaved() {
                screen.showMessage(qsTr("Сохранено"))
            }
            function onFailed(message) {
                if (message !== "")
                    screen.showMessage(message)
            }
        }

        Flickable {
            id: flick

            anchors.fill: parent
            // The save button has a strip of its own below the page: over the page it would
            // hide a field or a row wherever the page is scrolled to.
            anchors.bottomMargin: saveButton.visible ? saveButton.reservedHeight + 2 * saveButton.anchors.margins : 0
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            contentWidth: width
            contentHeight: pane.implicitHeight

            Controls.ScrollBar.vertical: Controls.ScrollBar {
                id: scrollBar

                width: 8
            }

            Controls.Pane {
                id: pane

                width: flick.width
                padding: 8
                Material.background: "transparent"
                Material.elevation: 0

                Loader {
                    id: loader

                    width: pane.availableWidth
                    sourceComponent: frame.modelData.component

                    onLoaded: {
                        if (item && "backendSettings" in item)
                            item.backendSettings = Qt.binding(() => frame.backendSettings)
                    }
                    onStatusChanged: {
                        if (status === Loader.Error)
                            console.error("The settings page " + frame.modelData.text
                                          + " could not be made: " + sourceComponent.errorString())
                    }
                }
            }
        }

        EM.HardMouseScroll {
            anchors.fill: flick
            flickable: flick
            scrollbar: scrollBar
        }

        EM.ExtendedFAB {
            id: saveButton

            objectName: "settingsSaveButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            highlighted: true
            visible: saveAction.visible
            enabled: saveAction.enabled
            extended: flick.atYBeginning || flick.atYEnd
            icon.source: FluidControls.Utils.iconUrl("content/save")
            text: saveAction.text
            onClicked: saveAction.trigger()
        }
    }

    FluidControls.Action {
        id: saveAction

        objectName: "settingsSaveAction"
        icon.source: FluidControls.Utils.iconUrl("content/save")
        text: qsTr("Сохранить")
        visible: screen.pageSaves
        enabled: screen.pageCanSave
        onTriggered: screen.save()
    }

    // Ctrl+S saves the editor shown, as its save button does, in every editor alike. A tab
    // beside the shown one is disabled, and takes no key.
    Shortcut {
        sequences: [StandardKey.Save]
        enabled: screen.enabled && saveAction.visible && saveAction.enabled
        onActivated: saveAction.trigger()
    }

    FluidControls.Action {
        id: refreshAction

        objectName: "settingsRefreshAction"
        icon.source: FluidControls.Utils.iconUrl("action/cached")
        text: qsTr("Обновить")
        visible: screen.pageRefreshes
        onTriggered: screen.refresh()
    }

    EM.ActionsVisibilityAdapter {
        id: globalAdapter

        actions: [refreshAction]
    }

    // The header of the page that a narrow window opens for a tab.
    EM.ActionsVisibilityAdapter {
        id: pageAdapter

        actions: [refreshAction, saveAction]
    }

    Binding {
        target: screen.page
        property: "actions"
        value: pageAdapter.visibleActions
    }

    Component {
        id: backupComponent

        BackupRestoreSettings {
            visible: screen.active
        }
    }

    Component {
        id: usersComponent

        UsersSettingsComponent {
            height: implicitHeight
        }
    }

    Component {
        id: gatewaysComponent

        HostDevicesSettings {
            visible: screen.active
        }
    }

    Component {
        id: timeComponent

        TimeDateSettingsComponent {
            time: serverTimeController.time
            timeInfo: serverTimeController.timeInfo
            timeInfoReceived: serverTimeController.timeInfoReceived
            onTimeSet: (date, timezone, ntp, callback, refused) => serverTimeController.setTime(date, timezone, ntp, callback, refused)
            onRefresh: serverTimeController.refreshTimeInfo()
            onRefused: message => screen.showMessage(message)
        }
    }

    Component {
        id: networkComponent

        NetworkSettingsComponent {
            id: networkPage

            function refresh() {
                configurator.requestNetwork()
            }

            visible: screen.active
            configurator: RemoteConfigurator
        }
    }

    Component {
        id: legacyRadioComponent

        LegacyRadioSettings {
            visible: screen.active
        }
    }

    Component {
        id: pwmComponent

        PWMSettings { }
    }

    Component {
        id: modbusComponent

        ModbusSettings {
            visible: screen.active
        }
    }

    Component {
        id: bacnetComponent

        BacnetSettings {
            visible: screen.active
        }
    }
}
