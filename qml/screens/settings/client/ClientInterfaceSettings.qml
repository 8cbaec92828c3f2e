import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import FrontendSettings 1.0
import LanguageController 1.0
import controls 1.0

// The interface language, the theme, who may edit connections, the exit button and which
// views the current server connection offers. Everything applies on Save only.
Column {
    id: root
    EditorRegistry.editor: "client interface"

    readonly property alias languageField: languageField
    readonly property string selectedLocale: languageField.selectedIndex >= 0
                                             && languageField.selectedIndex < languages.count
                                             ? languages.get(languageField.selectedIndex).locale
                                             : LanguageController.locale
    readonly property bool hasUnsavedEdits: selectedLocale !== LanguageController.locale
                                            || connectionsBox.checked === FrontendSettings.lockConnections
                                            || exitBox.checked !== FrontendSettings.hideExit
                                            || darkThemeBox.checked !== FrontendSettings.darkTheme
                                            || desktopBox.checked !== ConnectionStorage.desktopEnabled
                                            || slidersBox.checked !== ConnectionStorage.slidersEnabled
                                            || view3DBox.checked !== ConnectionStorage.view3DEnabled
                                            || statisticsBox.checked !== ConnectionStorage.statisticsEnabled

    function onSave() {
        LanguageController.set(selectedLocale, LanguageController.activeLayouts)
        FrontendSettings.lockConnections = !connectionsBox.checked
        FrontendSettings.hideExit = exitBox.checked
        FrontendSettings.darkTheme = darkThemeBox.checked
        ConnectionStorage.desktopEnabled = desktopBox.checked
        ConnectionStorage.slidersEnabled = slidersBox.checked
        ConnectionStorage.view3DEnabled = view3DBox.checked
        ConnectionStorage.statisticsEnabled = statisticsBox.checked
    }

    ListModel {
        id: languages

        ListElement { name: "Русский"; locale: "ru_RU" }
        ListElement { name: "English"; locale: "en_GB" }
    }

    Item {
        width: 1
        height: 8
    }

    FluidControls.CaptionLabel {
        level: 2
        leftPadding: 16
        color: Material.accentColor
        text: qsTr("Общие")
    }

    Item {
        width: 1
        height: 16
    }

    EM.MenuField {
        id: languageField

        objectName: "clientLanguageField"
        width: parent.width
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Язык программы")
        textRole: "name"
        model: languages
        Component.onCompleted: select("locale", LanguageController.locale)
    }

    EM.CheckBox {
        id: darkThemeBox

        objectName: "clientDarkTheme"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("Темная тема")
        subText: qsTr("Включает темное оформление интерфейса программы")
        checked: FrontendSettings.darkTheme
    }

    EM.CheckBox {
        id: connectionsBox

        objectName: "clientEditConnections"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("Разрешить редактирование соединений")
        subText: checked
                 ? qsTr("Любой пользователь может добавлять, удалять и редактировать соединения")
                 : qsTr("Только пользователи с привилегиями администратора могут добавлять, удалять и редактировать соединения")
        checked: !FrontendSettings.lockConnections
    }

    EM.CheckBox {
        id: exitBox

        objectName: "clientHideExit"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("Скрыть кнопку выхода в основном интерфейсе")
        subText: qsTr("На терминалах выход из программы выключает терминал. Скрытие кнопки убирает возможность выключения терминала у непривилигорованных пользователей")
        checked: FrontendSettings.hideExit
    }

    Controls.Button {
        objectName: "clientAdministrativeExit"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: exitBox.checked
        flat: true
        highlighted: true
        text: qsTr("Административный выход")
        // The window's way out, which asks for the edits of this page first (this box, ticked
        // and not saved, is one of them).
        onClicked: typeof mainWindow !== "undefined" && mainWindow && mainWindow.quitAfterEdits
                   ? mainWindow.quitAfterEdits() : Qt.quit()
    }

    Item {
        width: 1
        height: 16
    }

    FluidControls.CaptionLabel {
        level: 2
        leftPadding: 16
        color: Material.accentColor
        text: qsTr("Доступные виды")
    }

    Item {
        width: 1
        height: 16
    }

    EM.CheckBox {
        id: desktopBox

        objectName: "clientDesktopEnabled"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("Рабочий стол")
        subText: qsTr("Основной рабочий вид с 2D отображением объекта управления")
        checked: ConnectionStorage.desktopEnabled
    }

    EM.CheckBox {
        id: slidersBox

        objectName: "clientSlidersEnabled"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("Панель управления")
        subText: qsTr("Альтернативный вид для ручного массового управления объектом")
        checked: ConnectionStorage.slidersEnabled
    }

    EM.CheckBox {
        id: view3DBox

        objectName: "clientView3DEnabled"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("3D Вид")
        subText: qsTr("Альтернативный вид с 3D отображением объекта управления")
        checked: ConnectionStorage.view3DEnabled
    }

    EM.CheckBox {
        id: statisticsBox

        objectName: "clientStatisticsEnabled"
        width: parent.width
        maximumLineCount: 5
        text: qsTr("Статистика")
        subText: qsTr("Вид с накопленной статистикой по всем устройствам объекта управления")
        checked: ConnectionStorage.statisticsEnabled
    }

    Item {
        width: 1
        height: 16
    }
}
