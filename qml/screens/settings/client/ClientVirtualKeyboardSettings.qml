import QtQuick
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import controls
import LanguageController 1.0

// The layouts of the on-screen keyboard: any ticked layout turns the keyboard on, none turns
// it off. The ticks follow the active layouts until Save hands them over.
Column {
    id: root
    EditorRegistry.editor: "client keyboard"

    readonly property var layouts: ["en_GB", "ru_RU", "da_DK", "de_DE", "es_ES", "fi_FI",
                                    "fr_FR", "hi_IN", "it_IT", "nb_NO", "pl_PL", "pt_PT",
                                    "ro_RO", "sv_SE"]

    readonly property bool hasUnsavedEdits: {
        const active = LanguageController.activeLayouts
        for (let i = 0; i < layoutBoxes.count; ++i) {
            const box = layoutBoxes.itemAt(i)
            if (box && box.checked !== (active.indexOf(box.layout) >= 0))
                return true
        }
        return false
    }

    function checkedLayouts() {
        const checked = []
        for (let i = 0; i < layoutBoxes.count; ++i) {
            const box = layoutBoxes.itemAt(i)
            if (box && box.checked)
                checked.push(box.layout)
        }
        return checked
    }

    function onSave() {
        LanguageController.set(LanguageController.locale, checkedLayouts())
    }

    function capitalised(text) {
        return text.length > 0 ? text.charAt(0).toUpperCase() + text.slice(1) : text
    }

    // A later change of the active layouts sets every box again.
    function showActive() {
        const active = LanguageController.activeLayouts
        for (let i = 0; i < layoutBoxes.count; ++i) {
            const box = layoutBoxes.itemAt(i)
            if (box)
                box.checked = active.indexOf(box.layout) >= 0
        }
    }

    width: parent ? parent.width : implicitWidth
    spacing: 0

    FluidControls.ListItem {
        width: parent.width
        background: null
        maximumLineCount: 5
        text: qsTr("Экранная клавиатура")
        subText: qsTr("Выбор любой из доступных раскладок включает экранную клавиатуру, если ни одной раскладки не выбрано - экранная клавиатура отключена")
    }

    Item {
        width: 1
        height: 16
    }

    Repeater {
        id: layoutBoxes

        model: root.layouts

        EM.CheckBox {
            required property string modelData
            readonly property string layout: modelData

            objectName: "clientLayout_" + modelData
            width: root.width
            text: root.capitalised(Qt.locale(modelData).nativeLanguageName)
        }
    }

    Connections {
        target: LanguageController

        function onActiveLayoutsChanged() {
            root.showActive()
        }
    }

    Component.onCompleted: showActive()
}
