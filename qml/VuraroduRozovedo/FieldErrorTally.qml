import QtQuick

// Counts one field's error into the tally of the page that saves it, which refuses to save
// while its count is above zero: `tally` is any object with an int property `fieldsInError`.
// The field counts once while its error lasts, it lives and it shows (a field on a tab not
// shown holds nothing the operator can see to mend), into whichever tally it has then.
QtObject {
    property var tally: null
    property bool inError: false
    // The field itself, whose showing decides; null for one that always counts.
    property Item owner: null
    readonly property bool counts: inError && (owner === null || owner.visible)
    // The tally this field is counted in, or null.
    property var counted: null

    function sync() {
        const target = counts && tally ? tally : null;
        if (target === counted)
            return;
        if (counted)
            counted.fieldsInError -= 1;
        if (target)
            target.fieldsInError += 1;
        counted = target;
    }

    onTallyChanged: sync()
    onCountsChanged: sync()
    Component.onCompleted: sync()
    Component.onDestruction: {
        if (counted)
            counted.fieldsInError -= 1;
    }
}
