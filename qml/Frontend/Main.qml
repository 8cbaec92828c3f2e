// The client's main window. It creates once, under fixed ids, what every page, screen and
// dialog reaches by name (nav, snackbar, connectionsDrawer, tabAddDialog,
// quickScheduleDialog, errorPopup, keyboard, leftSidebar, the fonts and the window's
// functions), chooses the page as the connection comes and goes, locks the station with its
// PIN after idle time, switches the display off, and starts the embedded server.
import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
// Imported only so that the deployment tooling collects the module the controls draw with.
import Qt5Compat.GraphicalEffects
import Fluid.Controls 1.1 as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo 1.0 as EM
import roboto_fonts 1.0
import Backend 1.0
import EmbeddedBackendServer 1.0
import FrontendSettings 1.0
import LanguageController 1.0
import DisplayPoweroffController 1.0
import colors 1.0
import controls 1.0
import mainView 1.0
import mainView.pages 1.0
import mainView.leftSidebar 1.0

FluidControls.ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"

    readonly property bool mobileAspect: leftSidebar.mobileAspect
    readonly property alias leftSidebar: leftSidebar
    // For screens that reach the window's messages through the window (the blueprint editor's
    // notices), as a screen test's window gives them.
    readonly property alias snackbar: snackbar
    readonly property var robotoFonts: RobotoFontLoader
    // True while the client logs in again after a change of language: the same server and
    // user, so no page follows the connection meanwhile.
    readonly property bool languageRelogin: backendConnections.languageRelogin
    // The embedded server's start was asked for, and its connection waits for it.
    property bool embeddedStartPending: false
    // The operator let the window close with what its page held.
    property bool closeAgreed: false
    // The window was asked to close while a PIN prompt was open: it asks about the page's
    // edits once the PIN is in.
    property bool closeAfterUnlock: false
    // The PIN came for such a close: the window closes again once the lock has gone.
    property bool closeOnceUnlocked: false

    width: 660
    height: 660
    minimumWidth: 300
    minimumHeight: 300
    visibility: FrontendSettings.fullscreen ? Window.FullScreen : Window.Maximized
    visible: true
    title: "Tarvik Dured " + versionController.version()
    color: Material.theme === Material.Light ? "white" : Material.background
    font.family: RobotoFontLoader.regularFamily

    Material.theme: FrontendSettings.darkTheme ? Material.Dark : Material.Light
    Material.accent: Material.theme === Material.Light ? Colors.blue : Material.Green
    Material.primary: Material.theme === Material.Light ? Material.color(Material.Grey, Material.Shade100)
                                                        : Material.color(Material.Grey, Material.Shade900)
    Material.background: Material.theme === Material.Light ? Qt.rgba(0.976, 0.98, 0.98, 1) : "#1c1b1f"
    EM.MaterialStyle.roundedScale: EM.MaterialStyle.ExtraSmallScale

    function openConfirmationDialog(text, okButton, cancelButton, callback) {
        confirmationDialog.positiveButtonText = okButton
        confirmationDialog.negativeButtonText = cancelButton
        confirmationDialog.callback = callback
        confirmationDialog.text = text
        confirmationDialog.open()
    }

    // `callback` once the PIN was entered; `dismissed`, when given, once the lock closed
    // without it, or another prompt took its place. A close asked for under the prompt
    // replaced goes with it, as its action does: the idle lock that takes its place is the
    // next operator's, whose PIN must not bring the question about leaving.
    function openPincodeLock(text, canBeDismissed, callback, dismissed) {
        const replaced = pincodeLock.visible ? pincodeLock.dismissFunction : null
        if (pincodeLock.visible)
            closeAfterUnlock = false
        pincodeLock.dismissFunction = null
        pincodeLock.text = text
        pincodeLock.canBeDismissed = canBeDismissed
        pincodeLock.unlockFunction = callback
        pincodeLock.dismissFunction = typeof dismissed === "function" ? dismissed : null
        pincodeLock.open()
        if (typeof replaced === "function")
            replaced()
    }

    // The page of the stack that can hold edits not saved: the top one that asks before it
    // is left (an editor's own page pushed above it in the narrow layout belongs to it).
    function leavablePage() {
        for (let i = pageStack.depth - 1; i >= 0; --i) {
            const page = pageStack.get(i, StackView.DontLoad)
            if (page && typeof page.confirmLeave === "function")
                return page
        }
        return null
    }

    // Takes the step once the shown page's edits not saved may go: at once without any,
    // else after the operator chose to save or discard them; staying takes `stay`.
    function confirmLeavePage(step, stay) {
        const page = leavablePage()
        if (page)
            page.confirmLeave(step, typeof stay === "function" ? stay : function () {})
        else
            step()
    }

    // The exit button's way out: the page's edits first.
    function quitAfterEdits() {
        confirmLeavePage(function () { Qt.quit() })
    }

    // The one way to a page that the PIN may guard: the sidebars, the dialogs and the page
    // chosen for a connection all come here, so that none of them skips the PIN. Another page
    // waits for the shown one's edits not saved; the page that holds them, under the loading
    // page while the connection is down, is no other page.
    function showPage(link, props) {
        const holder = leavablePage()
        if (link !== nav.currentLink && !(holder && holder.objectName === link)) {
            confirmLeavePage(function () { mainWindow.showPageNow(link, props) })
            return
        }
        // The page is shown already, with an editor's own page over it: the editor stays.
        if (link !== nav.currentLink && !props && !nav.knows(nav.currentLink))
            return
        showPageNow(link, props)
    }

    // `shown`, when given, is what the stack showed of that page before (an editor's own page
    // above it in the narrow layout): it comes back as it was while the stack still holds it.
    function showPageNow(link, props, shown) {
        const open = function () {
            if (!shown || !nav.returnTo(shown))
                nav.show(link, props)
        }
        if (link !== "settings" || nav.currentLink === "settings"
                || FrontendSettings.pincodeAreas.indexOf("settings") === -1) {
            open()
            return
        }
        if (pincodeLock.visible && !pincodeLock.canBeDismissed) {
            // The station's lock is up: the page follows its PIN; asking anew would make
            // that lock one that Escape closes.
            const before = pincodeLock.unlockFunction
            pincodeLock.unlockFunction = function () { before(); open() }
            return
        }
        openPincodeLock(qsTr("Для доступа необходим ввод PIN-кода"), true, open)
    }

    // Adds a connection and makes it current; a connection that could not be stored is
    // neither added nor activated, and the operator is told why. True once added.
    function addAndActivate(name, address, login, password, storage) {
        if (!connectionsListModel.add(name, address, login, password, storage)) {
            snackbar.open(qsTr("Не удалось сохранить подключение «%1»: %2")
                          .arg(name).arg(connectionsListModel.lastError()))
            return false
        }
        connectionsListModel.activate(connectionsListModel.count - 1)
        return true
    }

    // Each failed start of an embedded server, once: also those that failed while this window
    // was still loading, before it listened for them.
    function showStartFailures() {
        const messages = EmbeddedBackendServer.takeStartFailureMessages()
        for (let i = 0; i < messages.length; ++i)
            snackbar.open(messages[i])
    }

    // Starts the embedded server and, once it runs, makes its connection current, adding it
    // when missing: before that, whatever held the port would take the login.
    function startEmbeddedBackend() {
        const port = EmbeddedBackendServer.port("embedded")
        if (port === 0) {
            // Demonstration mode or no embedded servers: there is no such instance to reach.
            console.warn("No embedded backend to start")
            return
        }
        // In the background: the window goes on while the server is built.
        embeddedStartPending = true
        EmbeddedBackendServer.startInBackground("embedded")
    }

    // Another connection made current waits for the shown page's edits, as a choice in the
    // connections' drawer does.
    function connectEmbeddedBackend() {
        const address = "127.0.0.1:" + EmbeddedBackendServer.port("embedded")
        const login = EmbeddedBackendServer.adminLogin()
        const password = EmbeddedBackendServer.initialAdminPassword()
        const index = connectionsListModel.getConnectionIndex(address, login, password)
        if (index !== -1 && index === connectionsListModel.currentIndex) {
            connectionsListModel.activate(index)
            return
        }
        confirmLeavePage(function () {
            const row = connectionsListModel.getConnectionIndex(address, login, password)
            if (row === -1)
                addAndActivate(qsTr("Демо-режим"), address, login, password, { "view3DEnabled": true })
            else
                connectionsListModel.activate(row)
        })
    }

    // The start-up benchmark times the way to the first frame of the page chosen on
    // connecting by this line.
    function logFirstFrame(link) {
        const logged = function () {
            mainWindow.frameSwapped.disconnect(logged)
            console.log("First frame of page " + link)
        }
        mainWindow.frameSwapped.connect(logged)
    }

    function showDebugModel(model) {
        nav.show("debugModel", { "model": model })
    }

    function copyNodeDocs() {
        FluidCore.Clipboard.text = actionsListModel.dumpTypstNodeDocumentation()
    }

    function openStartupPincode() {
        openPincodeLock(qsTr("Для доступа к управлению системой необходимо ввести PIN-код"), false,
                        function () {})
    }

    Component.onCompleted: {
        showStartFailures()
        Colors.theme = Qt.binding(function () {
            return mainWindow.Material.theme === Material.Dark ? Colors.ThemeDark : Colors.ThemeLight
        })
        if (FrontendSettings.fullscreen) {
            console.log("FULLSCREEN")
            visibility = Window.FullScreen
            width = Screen.width
            height = Screen.height
        }
        if (FrontendSettings.usePincode)
            openStartupPincode()
        if (connectionsListModel.secretsProblem !== "")
            snackbar.open(connectionsListModel.secretsProblem)
        if (connectionsListModel.loaded)
            connectionsListModel.activate(0)
        if (FrontendSettings.enableEmbeddedBackend)
            startEmbeddedBackend()
    }

    // Closing the window is leaving its page.
    onClosing: function (close) {
        const page = leavablePage()
        if (closeAgreed || !page || page.hasUnsavedEdits !== true)
            return
        close.accepted = false
        // A PIN prompt already open comes first: the question would lie over it, out of
        // reach of the lock that its "Сохранить" opens. Closed without the PIN, the prompt
        // keeps the window.
        if (pincodeLock.visible) {
            closeAfterUnlock = true
            return
        }
        confirmLeavePage(function () {
            Qt.callLater(function () {
                mainWindow.closeAgreed = true
                mainWindow.close()
                mainWindow.closeAgreed = false
            })
        })
    }

    Component.onDestruction: {
        if (pageStack.depth > 1)
            pageStack.pop(pageStack.get(0), StackView.Immediate)
    }

    FontLoader {
        id: droidSansMonoFont
        source: "qrc:/fonts/DroidSansMono.ttf"
    }
    FontLoader {
        id: magistralFont
        source: "qrc:/fonts/MagistralC-Bold.otf"
    }
    FontLoader {
        id: gothamPro
        source: "qrc:/fonts/GothamPro/GothamProRegular.ttf"
    }
    FontLoader {
        id: gothamProBold
        source: "qrc:/fonts/GothamPro/GothamProBold.ttf"
    }

    // The console evaluates typed text with this window as scope, which reaches the saved
    // connections' passwords: closed to anyone the PIN lock or kiosk mode keeps out.
    Shortcut {
        objectName: "consoleShortcut"
        sequence: "Ctrl+Alt+`"
        context: Qt.ApplicationShortcut
        enabled: !pincodeLock.visible && !FrontendSettings.kioskModeEnabled
        onActivated: consoleLoader.active = !consoleLoader.active
    }

    ConnectionsDrawer {
        id: connectionsDrawer
    }

    LeftSidebar {
        id: leftSidebar
        objectName: "leftSidebar"
        z: 100
    }

    EM.StackNavigator {
        id: nav
        objectName: "nav"
        anchors.fill: parent
        stackView: mainWindow.pageStack
        initial: "loading"

        Component.onCompleted: backendConnections.navigatorReady = true

        // Every page but the loading page comes from its file when it is first shown: the
        // window starts without loading the types of pages it does not show yet. The page a
        // connection is about to show loads in the background while the login runs. Made
        // here, in the window's context, the pages reach the window's ids by name.
        makeComponent: function (url, mode) { return Qt.createComponent(url, mode) }

        EM.StackItem {
            link: "desktop"
            level: 1
            preload: false
            cache: true
            source: "qrc:/mainView/pages/DesktopPage.qml"
        }
        EM.StackItem {
            link: "zone"
            level: 2
            preload: false
            cache: false
            source: "qrc:/mainView/pages/ZonePage.qml"
        }
        EM.StackItem {
            link: "sliders"
            level: 1
            preload: false
            cache: true
            source: "qrc:/mainView/pages/ControlSlidersPage.qml"
        }
        EM.StackItem {
            link: "statistics"
            level: 1
            preload: false
            cache: true
            source: "qrc:/mainView/pages/StatisticsPage.qml"
        }
        EM.StackItem {
            link: "settings"
            level: 1
            preload: false
            cache: true
            source: "qrc:/mainView/pages/SettingsPage.qml"
        }
        EM.StackItem {
            link: "meter_graph"
            level: 2
            preload: false
            cache: false
            source: "qrc:/qt/qml/statistics/MeterGraphPage.qml"
        }
        EM.StackItem {
            link: "faults_history_list"
            level: 2
            preload: false
            cache: false
            source: "qrc:/qt/qml/statistics/FaultsHistoryListPage.qml"
        }
        EM.StackItem {
            link: "3dview"
            level: 1
            preload: false
            cache: true
            source: "qrc:/mainView/pages/View3DPage.qml"
        }
        EM.StackItem {
            link: "debugModel"
            level: 11
            preload: false
            cache: false
            source: "qrc:/mainView/pages/DebugPage.qml"
        }
        EM.StackItem {
            link: "loading"
            level: 10
            preload: true
            cache: true

            LoadingPage {}
        }
    }

    // Chooses the page as the connection comes and goes: the loading page while
    // connecting, then the main page that was open when it is still allowed, else the
    // connection's first enabled main page.
    QtObject {
        id: backendConnections
        objectName: "backendConnections"

        property string lastLink: ""
        // The page left for the loading page held edits not saved: it is shown again once
        // the connection is back, where the connection's first page would leave the edits
        // on a page no one sees.
        property bool lastHeldEdits: false
        // What the stack showed when the loading page came: the page of `lastLink`, or an
        // editor's own page above it in the narrow layout, which comes back as it was.
        property var lastItem: null
        property bool languageRelogin: false
        // The window connects while it completes, possibly before the navigator has its
        // table; the navigator starts on the loading page by itself.
        property bool navigatorReady: false
        readonly property string defaultLink: ConnectionStorage.desktopEnabled ? "desktop"
                                            : ConnectionStorage.view3DEnabled ? "3dview"
                                            : ConnectionStorage.slidersEnabled ? "sliders"
                                            : ConnectionStorage.statisticsEnabled ? "statistics"
                                            : "settings"

        // The pages of the statistics (a meter's chart, a device's faults) are the operator's
        // as the statistics are.
        function hasAccess(link) {
            return Backend.userGroup === "admin"
                    || ["desktop", "sliders", "statistics", "3dview", "meter_graph",
                        "faults_history_list"].indexOf(link) !== -1
        }

        // Whether the connection's settings show the page: the four main pages each have a
        // switch of their own; every other page (the settings, a zone, a meter's chart) is
        // shown whenever its group may see it. A connection that comes back leaves such a page
        // where it was, with any form open over it: the page of the first main page in its
        // place would take the form and what was typed in it.
        function isEnabled(link) {
            switch (link) {
            case "desktop": return ConnectionStorage.desktopEnabled
            case "3dview": return ConnectionStorage.view3DEnabled
            case "sliders": return ConnectionStorage.slidersEnabled
            case "statistics": return ConnectionStorage.statisticsEnabled
            default: return true
            }
        }

        property Connections language: Connections {
            target: LanguageController
            function onLocaleAboutToChange() {
                backendConnections.languageRelogin = Backend.status === Backend.Connected
            }
        }

        property Connections backend: Connections {
            target: Backend
            function onStatusChanged() {
                if (!backendConnections.navigatorReady) {
                    // The first connection, made while the window completes.
                    if (Backend.status === Backend.Connecting)
                        nav.prepare(backendConnections.defaultLink)
                    return
                }
                if (backendConnections.languageRelogin) {
                    if (Backend.status === Backend.Connected) {
                        // Cleared after every reader of this change has seen it.
                        Qt.callLater(function () { backendConnections.languageRelogin = false })
                        return
                    }
                    if (Backend.status === Backend.Connecting)
                        return
                    // The server went away meanwhile: the page follows the connection again.
                    backendConnections.languageRelogin = false
                }
                if (Backend.status === Backend.Connecting) {
                    if (nav.currentLink !== "loading") {
                        // The page of the table under an editor's own page is the one left;
                        // a page of the table shown is itself the one left, whatever page
                        // with edits lies under it.
                        const page = mainWindow.leavablePage()
                        backendConnections.lastLink = page && !nav.knows(nav.currentLink)
                                ? page.objectName : nav.currentLink
                        backendConnections.lastItem = mainWindow.pageStack.currentItem
                        backendConnections.lastHeldEdits = !!page && page.hasUnsavedEdits === true
                    }
                    nav.show("loading")
                    nav.prepare(backendConnections.lastLink !== "" ? backendConnections.lastLink
                                                                   : backendConnections.defaultLink)
                } else if (Backend.status === Backend.Connected) {
                    const last = backendConnections.lastLink
                    const heldEdits = backendConnections.lastHeldEdits
                    const shown = backendConnections.lastItem
                    backendConnections.lastHeldEdits = false
                    backendConnections.lastItem = null
                    if (last !== "" && heldEdits && backendConnections.hasAccess(last))
                        mainWindow.showPageNow(last, undefined, shown)
                    else if (last !== "" && backendConnections.hasAccess(last)
                            && backendConnections.isEnabled(last))
                        mainWindow.showPage(last)
                    else
                        mainWindow.showPage(backendConnections.defaultLink)
                    backendConnections.lastLink = ""
                    mainWindow.logFirstFrame(nav.currentLink)
                }
            }
        }
    }

    PincodeLock {
        id: pincodeLock
        objectName: "pincodeLock"

        property var unlockFunction: function () {}
        // What asked for the PIN is told when the lock closes without it; null for nothing.
        property var dismissFunction: null

        // Above every other popup: a question asked while the lock is open, or one whose
        // answer opens the lock, never covers it.
        z: 1000

        onUnlocked: {
            dismissFunction = null
            mainWindow.closeOnceUnlocked = mainWindow.closeAfterUnlock
            mainWindow.closeAfterUnlock = false
            unlockFunction()
        }
        onClosed: {
            mainWindow.closeAfterUnlock = false
            if (mainWindow.closeOnceUnlocked) {
                mainWindow.closeOnceUnlocked = false
                Qt.callLater(function () { mainWindow.close() })
            }
            const dismissed = dismissFunction
            dismissFunction = null
            if (typeof dismissed === "function")
                dismissed()
        }
        // The console evaluates with the window as scope, the lock and the saved passwords
        // included, and lies below the lock's cover: no console outlives a lock's opening.
        onAboutToShow: consoleLoader.active = false
        Component.onCompleted: {
            idleController.setTimeout("pincode_idle", 30000)
            idleController.setTimeout("display_poweroff", FrontendSettings.screenPoweroffInterval)
        }
    }

    Connections {
        target: connectionsListModel
        function onLoadedChanged() {
            connectionsListModel.activate(0)
        }
    }

    Connections {
        target: EmbeddedBackendServer
        function onInstanceStarted(name) {
            if (name !== "embedded" || !mainWindow.embeddedStartPending)
                return
            mainWindow.embeddedStartPending = false
            if (FrontendSettings.enableEmbeddedBackend)
                mainWindow.connectEmbeddedBackend()
        }
        function onInstanceStartFailure(name, busyPort, message) {
            if (name === "embedded")
                mainWindow.embeddedStartPending = false
            mainWindow.showStartFailures()
        }
    }

    Connections {
        target: FrontendSettings
        function onScreenPoweroffIntervalChanged() {
            idleController.setTimeout("display_poweroff", FrontendSettings.screenPoweroffInterval)
        }
        function onEnableEmbeddedBackendChanged() {
            if (FrontendSettings.enableEmbeddedBackend)
                mainWindow.startEmbeddedBackend()
            else
                EmbeddedBackendServer.stopInBackground("embedded")
        }
    }

    Connections {
        target: idleController
        function onIdle(id) {
            if (id === "pincode_idle") {
                // A screen's own prompt left open becomes the station's lock, without the
                // action it guarded: Escape must not hand the next person an open station.
                if (FrontendSettings.usePincode
                        && (!pincodeLock.visible || pincodeLock.canBeDismissed))
                    mainWindow.openStartupPincode()
            } else if (id === "display_poweroff") {
                if (FrontendSettings.useScreenPoweroff) {
                    console.log("Turning off display on timeout")
                    DisplayPoweroffController.setPowerOn(false)
                    // A display that went dark takes the press that wakes it for itself.
                    if (DisplayPoweroffController.available)
                        idleController.displayDark = true
                }
            }
        }
        function onActive() {
            DisplayPoweroffController.setPowerOn(true)
        }
    }

    ErrorPopup {
        id: errorPopup
    }

    EM.Dialog {
        id: confirmationDialog
        objectName: "confirmationDialog"

        property var callback: function () {}
        property string text: ""

        positiveButtonText: ""
        negativeButtonText: ""
        implicitWidth: Math.min(560, Math.max(280, confirmationLabel.implicitWidth + leftPadding
                                                   + rightPadding))
        acceptCallback: function () { confirmationDialog.callback() }
        contentItem: FluidControls.DialogLabel {
            id: confirmationLabel
            objectName: "confirmationText"
            text: confirmationDialog.text
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
    }

    ConnectionFormDialog {
        id: tabAddDialog
        objectName: "tabAddDialog"

        title: qsTr("Добавление подключения")
        negativeButtonText: qsTr("Отмена")
        positiveButtonText: qsTr("Добавить")
        // The new connection becomes current: once the shown page's edits may go. Staying
        // keeps the form with what was typed.
        saveValues: function (typed) {
            mainWindow.confirmLeavePage(function () {
                if (!mainWindow.addAndActivate(typed.name, typed.address, typed.login,
                                               typed.password, {}))
                    tabAddDialog.openAgainWith(typed)
            }, function () { tabAddDialog.openAgainWith(typed) })
            return true
        }
    }

    // The quick-schedule dialog of the schedule screens.
    Item {
        id: quickScheduleDialog
        objectName: "quickScheduleDialog"

        readonly property alias dialog: quickScheduleEditor

        function showDialog(zones) {
            quickScheduleEditor.showDialog(zones)
        }

        QuickScheduleDialog {
            id: quickScheduleEditor
        }
    }

    footer: Column {
        id: footerColumn
        width: mainWindow.width

        Loader {
            id: consoleLoader
            objectName: "consoleLoader"
            active: false
            visible: active
            width: footerColumn.width
            height: active ? mainWindow.height / 4 : 0
            sourceComponent: ApplicationConsole {
                onClose: consoleLoader.active = false
            }
            onLoaded: item.forceActiveFocus()
        }

        Rectangle {
            id: keyboardPlaceholder
            objectName: "keyboardPlaceholder"
            width: footerColumn.width
            color: "black"
            visible: keyboard.showKeyboard
            height: keyboard.showKeyboard ? keyboard.height : 0

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                enabled: keyboard.showKeyboard
            }
        }
    }

    OnscreenKeyboard {
        id: keyboard
        visible: showKeyboard
        enabled: showKeyboard
        y: (mainWindow.header ? mainWindow.header.height : 0) + footerColumn.y
           + footerColumn.height - height
    }

    // The root crumb of Qt's own file dialogs, named as the saving dialog names it.
    EM.FileDialogRootCrumb {}

    EM.Snackbar {
        id: snackbar
        objectName: "snackbar"
        // A page with controls at its bottom names them, so that a press there reaches them.
        keepClear: mainWindow.pageStack.currentItem && mainWindow.pageStack.currentItem.messagesKeepClear
                   ? mainWindow.pageStack.currentItem.messagesKeepClear : []
    }

    // A button pressed wherever it is shown (the plan, a list, the 3D view) that can change
    // no device says so.
    Connections {
        target: buttonsListModel
        function onPressChangedNothing(text) {
            snackbar.open(text)
        }
    }

    Shortcut {
        sequence: "Back"
        // While the page itself can go back, its own Back action pops it.
        enabled: !(mainWindow.pageStack.currentItem && mainWindow.pageStack.currentItem.canGoBack)
        onActivated: {
            if (leftSidebar.mobileAspect && leftSidebar.opened)
                leftSidebar.close()
            else if (nav.currentLink !== "desktop" && nav.currentLink !== "loading")
                mainWindow.showPage("desktop")
            else if (leftSidebar.mobileAspect && !leftSidebar.opened)
                leftSidebar.open()
        }
    }

    PlaceholderControl {
        id: permissionsErrorSplash
        objectName: "permissionsErrorSplash"
        z: 10000
        anchors.topMargin: -(mainWindow.header ? mainWindow.header.height : 0)
        visible: !connectionsListModel.loaded
        icon.name: "action/lock_outline"
        title: qsTr("Нет доступа к данным")
        text: qsTr("Нет разрешения на запись и чтение хранилища данных, разрешите запись и чтение файлов для сохранения и загрузки настроек программы")
        button.text: qsTr("Запросить разрешения")
        onClicked: permissionsManager.getStoragePermission()
    }

    PlaceholderControl {
        id: splash
        objectName: "splash"
        parent: mainWindow.Overlay.overlay
        z: 11000
        visible: true
        button.visible: false
        icon.source: "qrc:/icons/tarvik/logo.svg"
        title: "Tarvik Dured " + versionController.version()
        control.font.family: magistralFont.name
        control.font.weight: Font.Medium
        control.font.pixelSize: 32

        SequentialAnimation {
            running: true
            alwaysRunToEnd: true
            PauseAnimation { duration: 300 }
            NumberAnimation {
                target: splash
                property: "opacity"
                to: 0
                duration: 100
                easing.type: Easing.InQuad
            }
            PropertyAction {
                target: splash
                property: "visible"
                value: false
            }
        }
    }

    // Layout: beside the sidebar on a wide window; the overlay stops above the footer so that
    // dialogs centre, and popups stay, above the console and the keyboard.
    Binding {
        target: mainWindow.pageStack
        property: "anchors.leftMargin"
        value: mainWindow.mobileAspect ? 0 : leftSidebar.width
    }
    Binding {
        target: mainWindow.header
        when: mainWindow.header !== null
        property: "x"
        value: mainWindow.mobileAspect ? 0 : leftSidebar.width
    }
    Binding {
        target: mainWindow.header
        when: mainWindow.header !== null
        property: "width"
        value: mainWindow.width - (mainWindow.mobileAspect ? 0 : leftSidebar.width)
    }
    Binding {
        target: mainWindow.Overlay.overlay
        property: "height"
        value: (mainWindow.header ? mainWindow.header.height : 0) + mainWindow.contentItem.height
    }
}
