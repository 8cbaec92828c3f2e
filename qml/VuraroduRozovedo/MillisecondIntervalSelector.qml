import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import VuraroduRozovedo

// An interval held in milliseconds, shown as a whole number of milliseconds, seconds, minutes,
// hours or days: the largest offered unit that divides it exactly.
RowLayout {
    id: root

    property real milliseconds: 0
    property real minMs: 0
    property real maxMs: Number.MAX_SAFE_INTEGER
    property alias label: unitField.label
    property alias unitField: unitField
    property alias valueField: valueField
    property alias hasError: valueField.hasError
    // False where the owner refuses to save while hasError holds: a number past the limits
    // then stays as typed and marked, and milliseconds keep what they held (the spin box's
    // rule), where clamping would put the limit in its place.
    property alias clampsTyped: valueField.clampsTyped
    // The tally of the page that saves this interval (an object with an int
    // `fieldsInError`), or null: a typed number past the limits counts there while it stays
    // marked, and the page refuses to save meanwhile.
    property var errorTally: null
    property var unitNames: unitFollowsNumber ? countedUnitNames(valueField.value)
                                              : [qsTr("Миллисекунды"), qsTr("Секунды"), qsTr("Минуты"), qsTr("Часы"), qsTr("Дни")]
    readonly property var unitFactors: [1, 1000, 60000, 3600000, 86400000]
    // Laid out mirrored, the unit reads after the number ("1000 миллисекунд"), and takes the
    // form the number asks for; before it, the menu names the units as headings.
    readonly property bool unitFollowsNumber: LayoutMirroring.enabled
    readonly property var offeredUnits: {
        const builtIn = unitFollowsNumber ? countedUnitNames(valueField.value)
                                          : [qsTr("Миллисекунды"), qsTr("Секунды"), qsTr("Минуты"), qsTr("Часы"), qsTr("Дни")];
        const names = [];
        for (let i = 0; i < unitFactors.length; ++i) {
            if (i > 0 && maxMs < unitFactors[i])
                break;
            names.push(unitNames && unitNames[i] !== undefined ? unitNames[i] : builtIn[i]);
        }
        return names;
    }

    // The units in the form that agrees with an amount. A catalogue gives its language's forms
    // ("1 second", "2 seconds"); Russian, the source, has none, and takes one form for 1 and
    // 21, another for 2 to 4 and 22, a third for 5 to 20 and 0.
    function countedUnitNames(amount) {
        const n = isFinite(amount) ? Math.abs(Math.trunc(amount)) : 0;
        const counted = [qsTr("миллисекунд", "after a number", n), qsTr("секунд", "after a number", n),
                         qsTr("минут", "after a number", n), qsTr("часов", "after a number", n),
                         qsTr("дней", "after a number", n)];
        const russian = [["миллисекунда", "миллисекунды", "миллисекунд"], ["секунда", "секунды", "секунд"],
                         ["минута", "минуты", "минут"], ["час", "часа", "часов"], ["день", "дня", "дней"]];
        const tens = n % 100;
        const form = tens >= 11 && tens <= 14 ? 2 : n % 10 === 1 ? 0 : n % 10 >= 2 && n % 10 <= 4 ? 1 : 2;
        return counted.map((text, i) => text === russian[i][2] ? russian[i][form] : text);
    }

    // Only units the menu offers are chosen, so that unit, number and limits always agree.
    function setIntervalMs(value) {
        const whole = Math.floor(value);
        valueField.internalChange = true;
        let unit = 0;
        for (let i = offeredUnits.length - 1; i > 0; --i) {
            if (whole % unitFactors[i] === 0) {
                unit = i;
                break;
            }
        }
        unitField.selectedIndex = unit;
        valueField.value = whole / unitFactors[unit];
        valueField.internalChange = false;
    }

    function updateMilliseconds() {
        valueField.internalChange = true;
        milliseconds = Math.floor(valueField.value * unitField.multiplier(unitField.selectedIndex));
        valueField.internalChange = false;
    }

    function valueInLimits() {
        return valueField.value >= valueField.minimumValue && valueField.value <= valueField.maximumValue;
    }

    function changeUnit(index) {
        const factor = unitField.multiplier(index);
        let number = Math.round(milliseconds / factor);
        if (number * factor > maxMs)
            number = Math.floor(maxMs / factor);
        const hadFocus = valueField.textInput.activeFocus;
        if (hadFocus)
            valueField.textInput.focus = false;
        valueField.value = number;
        if (valueInLimits())
            updateMilliseconds();
        if (hadFocus)
            valueField.textInput.forceActiveFocus();
    }

    baselineOffset: Math.round((unitField.baselineOffset + valueField.baselineOffset) / 2)

    onMillisecondsChanged: {
        if (!valueField.internalChange)
            setIntervalMs(milliseconds);
    }
    Component.onCompleted: setIntervalMs(milliseconds)

    FieldErrorTally {
        tally: root.errorTally
        owner: root
        inError: valueField.hasError
    }

    MenuField {
        id: unitField

        function multiplier(index) {
            return index >= 0 && index < root.unitFactors.length ? root.unitFactors[index] : 1;
        }

        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        model: root.offeredUnits
        helperText: qsTr("Единица измерения")
        MaterialStyle.containerStyle: root.MaterialStyle.containerStyle
        onItemSelected: index => root.changeUnit(index)
    }

    Spinbox {
        id: valueField

        property bool internalChange: false

        Layout.fillWidth: true
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        // A side without a limit of its own keeps the field's "none": divided down, the largest
        // safe number would read as a bound ("до 9007199254740" seconds).
        minimumValue: root.minMs <= Number.MIN_SAFE_INTEGER
                      ? Number.MIN_SAFE_INTEGER
                      : Math.ceil(root.minMs / unitField.multiplier(unitField.selectedIndex))
        maximumValue: root.maxMs >= Number.MAX_SAFE_INTEGER
                      ? Number.MAX_SAFE_INTEGER
                      : Math.floor(root.maxMs / unitField.multiplier(unitField.selectedIndex))
        MaterialStyle.containerStyle: root.MaterialStyle.containerStyle
        onValueChanged: {
            if (root.valueInLimits())
                root.updateMilliseconds();
        }
    }
}
