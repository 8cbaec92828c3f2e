import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import VuraroduRozovedo

// An interval held in minutes, shown as a number of minutes, hours or days with the unit's name
// declined by the number.
RowLayout {
    id: root

    readonly property int intervalMinutes: Math.trunc(valueField.value * (unitField.multiplier || 0))
    property var l10nFunction: function(number, unit) {
        const forms = {
            "m": ["Минута", "Минуты", "Минут"],
            "h": ["Час", "Часа", "Часов"],
            "d": ["День", "Дня", "Дней"]
        };
        if (!forms.hasOwnProperty(unit))
            return unit;
        // A catalogue gives its language's forms; Russian, the source, has none.
        const counted = unit === "m" ? qsTr("Минут", "after a number", number)
                      : unit === "h" ? qsTr("Часов", "after a number", number)
                                     : qsTr("Дней", "after a number", number);
        if (counted !== forms[unit][2])
            return counted;
        let n = number;
        if (n > 100)
            n = n % 100;
        if (n > 20)
            n = n % 10;
        if (n === 1)
            return forms[unit][0];
        if (n >= 2 && n <= 4)
            return forms[unit][1];
        return forms[unit][2];
    }
    readonly property var l10nModel: names.list
    readonly property alias unitField: unitField
    readonly property alias valueField: valueField
    // The tally of the page that saves the interval: a typed number past the limits counts there.
    property alias errorTally: valueField.errorTally

    function unitNamesFor(number) {
        return [l10nFunction(number, "m"), l10nFunction(number, "h"), l10nFunction(number, "d")];
    }

    function setInterval(minutes) {
        if (minutes % 1440 === 0) {
            valueField.value = minutes / 1440;
            unitField.selectedIndex = 2;
        } else if (minutes % 60 === 0) {
            valueField.value = minutes / 60;
            unitField.selectedIndex = 1;
        } else {
            valueField.value = minutes;
            unitField.selectedIndex = 0;
        }
    }

    QtObject {
        id: names

        property var list: root.unitNamesFor(valueField.value)
    }

    Spinbox {
        id: valueField

        Layout.fillWidth: true
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        minimumValue: 0
        MaterialStyle.containerStyle: root.MaterialStyle.containerStyle
        // The chosen unit survives the renaming: the index is set back once the new names are in.
        onValueChanged: {
            const index = unitField.selectedIndex;
            names.list = root.unitNamesFor(value);
            unitField.selectedIndex = -1;
            unitField.selectedIndex = index;
        }
    }

    MenuField {
        id: unitField

        readonly property var multiplier: [1, 60, 1440][selectedIndex]

        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        model: names.list
        MaterialStyle.containerStyle: root.MaterialStyle.containerStyle
    }
}
