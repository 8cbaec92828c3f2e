import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import controls
import LanguageController 1.0
import FrontendSettings 1.0

// The choice of the interface language and of the on-screen keyboard's layouts, as the
// content of a dialog whose accept and about-to-show steps call accept() and aboutToShow().
Column {
    id: root
    EditorRegistry.editor: "language"

    property string selectedLocale: LanguageController.locale
    readonly property var layouts: ["en_GB", "ru_RU", "da_DK", "de_DE", "es_ES", "fi_FI", "fr_FR",
                                    "hi_IN", "it_IT", "nb_NO", "pl_PL", "pt_PT", "ro_RO", "sv_SE"]

    function checkedLayouts() {
        const checked = [];
        for (let i = 0; i < layoutBoxes.count; ++i) {
            const box = layoutBoxes.itemAt(i);
            if (box && box.checked)
                checked.push(box.layout);
        }
        return checked;
    }

    function accept() {
        LanguageController.set(selectedLocale, checkedLayouts());
    }

    // Ticks the layouts that are active now; unticks none.
    function aboutToShow() {
        const active = LanguageController.activeLayouts;
        for (let i = 0; i < layoutBoxes.count; ++i) {
            const box = layoutBoxes.itemAt(i);
            if (box && active.indexOf(box.layout) >= 0)
                box.checked = true;
        }
    }

    function capitalised(text) {
        return text.length > 0 ? text.charAt(0).toUpperCase() + text.slice(1) : text;
    }

    spacing: 16

    EM.MenuField {
        id: languageField

        objectName: "languageField"
        width: parent.width
        EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        label: qsTr("Язык программы")
        textRole: "name"
        model: ListModel {
            ListElement { name: "Русский"; locale: "ru_RU" }
            ListElement { name: "English"; locale: "en_GB" }
        }
        onSelectedIndexChanged: {
            if (selectedIndex >= 0 && selectedIndex < count)
                root.selectedLocale = get(selectedIndex).locale;
        }
        Component.onCompleted: select("locale", root.selectedLocale)
    }

    Column {
        width: parent.width
        visible: Qt.platform.os !== "android" && Qt.platform.os !== "ios"
                 && FrontendSettings.virtualKeyboardEnabled

        FluidControls.CaptionLabel {
            level: 2
            leftPadding: 16
            color: Material.secondaryTextColor
            text: qsTr("Доступные раскладки экранной клавиатуры")
        }

        Item {
            width: 1
            height: 8
        }

        Repeater {
            id: layoutBoxes

            model: root.layouts

            CheckBox {
                required property string modelData
                readonly property string layout: modelData

                objectName: "layout_" + modelData
                text: root.capitalised(Qt.locale(modelData).nativeLanguageName)
            }
        }
    }
}
